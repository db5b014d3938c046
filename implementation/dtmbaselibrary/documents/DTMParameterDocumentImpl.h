#pragma once
// The DTM parameter document on a DOM document. With an owner (the DTM base) every GetParameters
// writes the DTM's tag, storage state, data-set state, device type, channels and (under FDT 1.2.1)
// its modified-in-device flag, then lets the device add its bus information. Without an owner it
// only holds a loaded text for the single-value accessors.
#include "implementation/dtmbaselibrary/documents/DTMParameterDocument.h"
#include "platform/com/ComPtr.h"
#include "platform/msxml/XmlNode.h"

#include <memory>

class IDTMBaseAccess;
class IFdtChannel;

class CDTMParameterDocumentImpl : public CDTMParameterDocument {
public:
    CDTMParameterDocumentImpl();
    ~CDTMParameterDocumentImpl() override;

    // Keeps the owner (may be null) and loads the template, the built-in one for an empty text.
    void Initialize(IDTMBaseAccess* owner, const _bstr_t& templateText);

    _bstr_t GetParameters() override;
    void SetDataSetState(long state) override;
    long GetDataSetState() override;
    _bstr_t GetTag() override;
    void SetTag(const _bstr_t& tag) override;
    _bstr_t GetXML() override;
    void SetBusInformation(CBusInformation& busInformation) override;
    void PassXMLTo(CBusInformation& busInformation) override;
    void LoadTemplate(const _bstr_t& xmlText) override;
    void LoadTemplateFromFile(const _bstr_t& path) override;
    msxml::XmlDocument GetDocument() override { return document; }
    bool HasExportedVariables() override;
    void SetModifiedInDevice(bool modified) override;
    bool GetModifiedInDevice() override;

    // The built-in template.
    static const char* BuiltInTemplate();

private:
    void FillTemplate();
    void FillTag();
    void FillStorageState();
    void FillDeviceType();
    void FillChannels();
    void AddChannelInformation(IFdtChannel* channel, msxml::XmlNode& reference);
    // The document, or 551 for the accessors that need one.
    msxml::XmlNode RequireDocument(const char* method) const;
    msxml::XmlNode CreateElement(const char* qualifiedName);

    msxml::XmlDocument document{nullptr};
    IDTMBaseAccess* owner = nullptr;
};

// A parameter document on the heap for a caller who owns it; null when it cannot be made.
std::unique_ptr<CDTMParameterDocumentImpl> CreateDTMParameterDocument();
