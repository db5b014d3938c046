#pragma once
// The DTM information document as its users see it: the DTM's version information, its FDT
// version, its schema paths by bus category and the device types it handles.
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"

#include <cstdint>

class CDeviceType;

class CDTMInformationDocument {
public:
    virtual ~CDTMInformationDocument() = default;
    virtual void SetFdtVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t release,
                               std::uint32_t build) = 0;
    virtual void GetFdtVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& release,
                               std::uint32_t& build) = 0;
    virtual void SetVersionInformation(const _bstr_t& name, const _bstr_t& vendor, const _bstr_t& version,
                                       const _bstr_t& date) = 0;
    // The path added last stands first.
    virtual void AddSchemaPath(const _bstr_t& busCategory, const _bstr_t& path) = 0;
    // Appends the device type's element itself (not a copy); null does nothing.
    virtual void AddDeviceType(CDeviceType* deviceType) = 0;
    virtual _bstr_t GetXML() = 0;
    virtual void LoadTemplate(const _bstr_t& xmlText) = 0;
    virtual void LoadTemplateFromFile(const _bstr_t& path) = 0;
    virtual msxml::XmlDocument GetDocument() = 0;
    virtual int GetDeviceTypeCount() = 0;
    // Index from 0; false when there is no such device type.
    virtual bool GetDeviceTypeAt(int index, CDeviceType& deviceType) = 0;
    // A device type with the same type id and version-information name.
    virtual bool ContainsDeviceType(CDeviceType& deviceType) = 0;
};
