#pragma once
// CTopology: the DTM's own list of its child DTMs below the channel, keyed by system tag in ordinal
// order (UTF-16 code units compared as unsigned numbers), with their identity texts and station
// addresses. Part of the DTM data set ("Topology" with one "Dev" element per child); it tells the
// bus-parameter set which addresses are used and finds a free one for a new child. No lock: the
// callers on the frame's and the user interfaces' threads are serialised by the DTM.
#include "implementation/dtm/device/ChildDTM.h"
#include "implementation/dtm/device/DeviceServices.h"

#include <map>
#include <memory>

class CTopology : public IDevicePersistence {
public:
    using ChildMap = std::map<_bstr_t, std::shared_ptr<CChildDTM>>;

    explicit CTopology(IDeviceContainer* container) : container(container) {}

    // Replaces the children by those of the text; a text that does not load or an entry whose "f"
    // is not a decimal number fails and leaves the children as they were.
    void ReadFromXML(const _bstr_t& text) override;
    _bstr_t WriteToXML() override;
    bool IsModified() override { return modified; }
    void ResetModified() override { modified = false; }

    // The topology counts as modified (the data set is written again on its next publication) when a
    // child is added, replaced or removed and when a stored address changes (apply, commit, update).
    // Reads the child's identity and address and stores it under its system tag (replacing an entry).
    void AddChild(IChildDtmProxy& proxy);
    void RemoveChild(const _bstr_t& systemTag);
    void UpdateChild(IChildDtmProxy& proxy);
    // E_INVALIDARG for an address outside 0..126; an unknown tag changes nothing.
    void SetChildAddress(const _bstr_t& systemTag, std::uint32_t address);
    // Writes each pending address into its child and then takes it as the stored one; the first
    // failure stops, leaving that entry and the ones after it pending.
    void ApplyAddresses();
    void DiscardAddresses();
    // Stores an address that was just written into the child, for that entry alone.
    void CommitChildAddress(const _bstr_t& systemTag, std::uint32_t address);
    void Refresh();
    _bstr_t GetUsedAddresses() const;
    std::uint32_t GetLowestFreeAddress(std::uint32_t committedMaster, std::uint32_t workingMaster,
                                       std::uint32_t bound) const;
    std::uint32_t GetHighestUsedAddress(std::uint32_t master, std::uint32_t bound) const;
    std::uint32_t GetChildCount() const { return static_cast<std::uint32_t>(children.size()); }
    const ChildMap& GetChildren() const { return children; }

    // Writes the address into the busAddress of the child's BusInformation and gives the document
    // back to the child; raises when the document has no master-slave bus information or the child
    // refuses it.
    static void WriteChildBusAddress(IChildDtmProxy& proxy, std::uint32_t address);

private:
    static std::shared_ptr<CChildDTM> ReadChild(IChildDtmProxy& proxy);

    IDeviceContainer* container;
    ChildMap children;
    bool modified = false;
};
