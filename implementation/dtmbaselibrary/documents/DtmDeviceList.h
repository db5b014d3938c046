#pragma once
// A DTM device list (IFdtChannelSubTopology2::SetChildrenAddresses): one CDtmDevice per listed
// child DTM, in document order. Elements are read written without a prefix or with one bound to
// the device-list schema.
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"

#include <memory>
#include <vector>

class CDtmDevice;

class CDtmDeviceList {
public:
    CDtmDeviceList();
    virtual ~CDtmDeviceList();
    CDtmDeviceList(const CDtmDeviceList&) = delete;
    CDtmDeviceList& operator=(const CDtmDeviceList&) = delete;

    // Replaces the whole content; a text that does not parse or validate (526) leaves the list empty.
    void LoadFromXML(const _bstr_t& xmlText);
    // The document's text; 528 without a document.
    _bstr_t GetXML() const;
    unsigned int GetCount() const { return static_cast<unsigned int>(entries.size()); }
    // Borrowed; null past the end. Valid until the list is cleared or destroyed.
    CDtmDevice* GetDtmDeviceAt(unsigned int index) const;
    // The list takes the entry over; 551 for a null entry.
    void AddDtmDevice(std::unique_ptr<CDtmDevice> entry);
    void Clear();

private:
    msxml::XmlDocument document{nullptr};
    std::vector<std::unique_ptr<CDtmDevice>> entries;
};
