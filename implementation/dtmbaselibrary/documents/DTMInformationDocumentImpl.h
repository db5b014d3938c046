#pragma once
// The DTM information document on a DOM document loaded from a template (text or file) and
// filled by the device.
#include "implementation/dtmbaselibrary/documents/DTMInformationDocument.h"

class IDTMStatus;

class CDTMInformationDocumentImpl : public CDTMInformationDocument {
public:
    CDTMInformationDocumentImpl();
    ~CDTMInformationDocumentImpl() override;

    // Handed to every device type GetDeviceTypeAt gives out; the document never calls it.
    void SetOwner(IDTMStatus* status) { owner = status; }

    void SetFdtVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t release,
                       std::uint32_t build) override;
    void GetFdtVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& release,
                       std::uint32_t& build) override;
    void SetVersionInformation(const _bstr_t& name, const _bstr_t& vendor, const _bstr_t& version,
                               const _bstr_t& date) override;
    void AddSchemaPath(const _bstr_t& busCategory, const _bstr_t& path) override;
    void AddDeviceType(CDeviceType* deviceType) override;
    _bstr_t GetXML() override;
    void LoadTemplate(const _bstr_t& xmlText) override;
    void LoadTemplateFromFile(const _bstr_t& path) override;
    msxml::XmlDocument GetDocument() override { return document; }
    int GetDeviceTypeCount() override;
    bool GetDeviceTypeAt(int index, CDeviceType& deviceType) override;
    bool ContainsDeviceType(CDeviceType& deviceType) override;

private:
    msxml::XmlDocument document{nullptr};
    IDTMStatus* owner = nullptr;
};
