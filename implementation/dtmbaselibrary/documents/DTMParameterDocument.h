#pragma once
// The DTM parameter document ("x-schema:DTMParameterSchema.xml") as its users see it: the DTM's own
// document, filled from the DTM's state for the frame application, and short-lived documents whose
// single values are read and changed.
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"

class CBusInformation;

class CDTMParameterDocument {
public:
    // Fills the document from its owner's state (nothing without owner) and answers its text.
    virtual _bstr_t GetParameters() = 0;
    virtual ~CDTMParameterDocument() = default;
    virtual void SetDataSetState(long state) = 0;
    virtual long GetDataSetState() = 0;
    virtual _bstr_t GetTag() = 0;
    virtual void SetTag(const _bstr_t& tag) = 0;
    // Empty without a document.
    virtual _bstr_t GetXML() = 0;
    // Replaces the document's BusInformation element below DtmDevice.
    virtual void SetBusInformation(CBusInformation& busInformation) = 0;
    // Hands the document's text to the bus information's Parse.
    virtual void PassXMLTo(CBusInformation& busInformation) = 0;
    virtual void LoadTemplate(const _bstr_t& xmlText) = 0;
    virtual void LoadTemplateFromFile(const _bstr_t& path) = 0;
    virtual msxml::XmlDocument GetDocument() = 0;
    virtual bool HasExportedVariables() = 0;
    virtual void SetModifiedInDevice(bool modified) = 0;
    virtual bool GetModifiedInDevice() = 0;
};
