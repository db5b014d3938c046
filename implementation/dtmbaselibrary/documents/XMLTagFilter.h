#pragma once
// Tag filters: rewrite an outgoing FDT 1.2.1 document (parameter, information, functions) into the
// form of the frame's FDT version, in place. CXMLTagFilter_1_2 removes what FDT 1.2 does not know
// and logs every change; CXMLTagFilter_1_2_1 and the dummy change nothing. Each filter holds the
// next one of the chain and passes the text on after its own rules.
#include "implementation/dtmbaselibrary/Location.h"
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlNode.h"

class IDTMStatus;

class CXMLTagFilterBase {
public:
    explicit CXMLTagFilterBase(IDTMStatus* owner) : owner(owner) {}
    virtual ~CXMLTagFilterBase() = default;
    CXMLTagFilterBase(const CXMLTagFilterBase&) = delete;
    CXMLTagFilterBase& operator=(const CXMLTagFilterBase&) = delete;

    virtual void FilterParameterDocument(_bstr_t& text) = 0;
    virtual void FilterInformationDocument(_bstr_t& text) = 0;
    virtual void FilterFunctionsDocument(_bstr_t& text) = 0;

    // Logged edits: the change, then an entry at `level` with the DTM's tag as component. A failing
    // edit is logged as an error and ends only that edit.
    void RemoveXMLAttribute(msxml::XmlNode element, const _bstr_t& attributeName, const _bstr_t& documentName,
                            long level);
    void RemoveXMLElement(msxml::XmlNode element, const _bstr_t& documentName, long level);
    void ReplaceXMLElement(msxml::XmlNode oldElement, msxml::XmlNode newElement, const _bstr_t& documentName,
                           long level);

protected:
    // The DTM's tag; empty without owner.
    _bstr_t Tag() const;

    IDTMStatus* owner;
};

class CXMLTagFilterDummy : public CXMLTagFilterBase {
public:
    using CXMLTagFilterBase::CXMLTagFilterBase;
    void FilterParameterDocument(_bstr_t&) override {}
    void FilterInformationDocument(_bstr_t&) override {}
    void FilterFunctionsDocument(_bstr_t&) override {}
};

class CXMLTagFilter_1_2_1 : public CXMLTagFilterBase {
public:
    explicit CXMLTagFilter_1_2_1(IDTMStatus* owner) : CXMLTagFilterBase(owner), next(owner) {}
    void FilterParameterDocument(_bstr_t& text) override { next.FilterParameterDocument(text); }
    void FilterInformationDocument(_bstr_t& text) override { next.FilterInformationDocument(text); }
    void FilterFunctionsDocument(_bstr_t& text) override { next.FilterFunctionsDocument(text); }

private:
    CXMLTagFilterDummy next;
};

class CXMLTagFilter_1_2 : public CXMLTagFilterBase {
public:
    explicit CXMLTagFilter_1_2(IDTMStatus* owner) : CXMLTagFilterBase(owner), next(owner) {}
    // A text that is not well-formed, or a selection that fails, leaves the text as it was given
    // (one error entry) and the next filter uncalled.
    void FilterParameterDocument(_bstr_t& text) override;
    void FilterInformationDocument(_bstr_t& text) override;
    void FilterFunctionsDocument(_bstr_t& text) override;
    // Rewrites one fdt:DtmDeviceType element in place; null does nothing.
    virtual void FilterDeviceType(msxml::XmlNode element);

private:
    using Rules = void (CXMLTagFilter_1_2::*)(const msxml::XmlNode&);
    using NextFilter = void (CXMLTagFilterBase::*)(_bstr_t&);
    // Loads the text, applies the rules, replaces the text with the result and hands it on.
    void FilterDocument(_bstr_t& text, const CallSite& site, Rules rules, NextFilter nextFilter);
    void ApplyParameterRules(const msxml::XmlNode& document);
    void ApplyInformationRules(const msxml::XmlNode& document);
    void ApplyFunctionsRules(const msxml::XmlNode& document);
    void ApplyDeviceTypeRules(const msxml::XmlNode& element);
    // Replaces a standard function (list) with a copy under `newName` labelled with its
    // application id and without that id's element.
    msxml::XmlNode RewriteStandardFunction(const msxml::XmlNode& element, const _bstr_t& applicationId,
                                           const char* newName);

    CXMLTagFilter_1_2_1 next;
};
