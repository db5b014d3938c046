#pragma once
// One child DTM of the topology: its identity texts, the station address its parameter document
// holds (stored) and the address chosen in the user interface and not yet applied (pending).
#include "implementation/dtm/device/TopologyTexts.h"
#include "platform/com/BstrT.h"

#include <cstdint>

class CChildDTM {
public:
    CChildDTM() = default;
    virtual ~CChildDTM() = default;

    // All fields at once; the address becomes the stored and the pending one.
    void Set(const _bstr_t& systemTag, const _bstr_t& tag, const _bstr_t& name, const _bstr_t& version,
             const _bstr_t& vendor, std::uint32_t address)
    {
        this->systemTag = systemTag;
        this->tag = tag;
        this->name = name;
        this->version = version;
        this->vendor = vendor;
        busAddress = pendingBusAddress = address;
    }
    void SetTag(const _bstr_t& text) { tag = text; }
    // The pending address only.
    void SetBusAddress(std::uint32_t address) { pendingBusAddress = address; }
    void Commit() { busAddress = pendingBusAddress; }
    void Revert() { pendingBusAddress = busAddress; }
    bool IsChanged() const { return pendingBusAddress != busAddress; }

    const _bstr_t& GetSystemTag() const { return systemTag; }
    const _bstr_t& GetTag() const { return tag; }
    const _bstr_t& GetName() const { return name; }
    const _bstr_t& GetVersion() const { return version; }
    const _bstr_t& GetVendor() const { return vendor; }
    std::uint32_t GetBusAddress() const { return busAddress; }
    std::uint32_t GetPendingBusAddress() const { return pendingBusAddress; }

private:
    _bstr_t systemTag;
    _bstr_t tag;
    _bstr_t name;
    _bstr_t version;
    _bstr_t vendor;
    std::uint32_t busAddress = topology::kNewEntryAddress;
    std::uint32_t pendingBusAddress = topology::kNewEntryAddress;
};
