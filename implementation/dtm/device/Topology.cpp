// The topology of child DTMs: the children read from their parameter documents, their station
// addresses, the topology document of the data set and the used-address document.
#include "implementation/dtm/device/Topology.h"

#include "implementation/dtm/adapter/TopologyConstants.h"
#include "implementation/dtm/adapter/UIConstants.h"
#include "implementation/dtm/typelib/StationAddresses.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlBuilder.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <algorithm>
#include <set>

namespace {

// The proxy is asked for its document on each call and the result is a parsed copy; changes to it
// reach the child only through SetParameterDocument.
msxml::XmlDocument LoadChildDocument(IChildDtmProxy& proxy)
{
    return GetXMLLoader().LoadFromString(proxy.GetParameterDocument(), false, GetFdtCommonNamespaceManager());
}

_bstr_t RequiredValue(const msxml::XmlDocument& document, std::u16string_view xpath)
{
    const msxml::XmlNode node = document.asNode().selectSingleNode16(xpath);
    // Only a missing node raises; a node that is present but empty gives an empty text.
    if (!node)
        throw _com_error(E_POINTER);
    return _bstr_t(node.text16());
}

// A missing node and an empty one give the same empty text, so callers cannot tell them apart.
_bstr_t OptionalValue(const msxml::XmlDocument& document, std::u16string_view xpath)
{
    const msxml::XmlNode node = document.asNode().selectSingleNode16(xpath);
    return node ? _bstr_t(node.text16()) : _bstr_t();
}

_bstr_t Attribute(const msxml::XmlNode& element, std::u16string_view name)
{
    const auto value = element.getAttribute16(name);
    return value ? _bstr_t(*value) : _bstr_t();
}

} // namespace

// The four identity texts must be present, otherwise this raises before an entry exists. The
// caller decides where the new entry is stored.
std::shared_ptr<CChildDTM> CTopology::ReadChild(IChildDtmProxy& proxy)
{
    const msxml::XmlDocument document = LoadChildDocument(proxy);
    const _bstr_t tag = RequiredValue(document, topology_constants::XPathChildTag);
    const _bstr_t name = RequiredValue(document, topology_constants::XPathChildName);
    const _bstr_t version = RequiredValue(document, topology_constants::XPathChildVersion);
    const _bstr_t vendor = RequiredValue(document, topology_constants::XPathChildVendor);
    const _bstr_t address = OptionalValue(document, topology_constants::XPathChildBusAddress);
    auto child = std::make_shared<CChildDTM>();
    child->Set(proxy.GetSystemTag(), tag, name, version, vendor, CConversions::to_unsigned_int(address));
    return child;
}

void CTopology::AddChild(IChildDtmProxy& proxy)
{
    // Read before the map is touched, so a child whose document fails leaves an earlier entry
    // under the same tag in place.
    std::shared_ptr<CChildDTM> child = ReadChild(proxy);
    children[proxy.GetSystemTag()] = std::move(child);
    modified = true;
}

void CTopology::RemoveChild(const _bstr_t& systemTag)
{
    // An unknown tag erases nothing, yet the topology still counts as modified.
    children.erase(systemTag);
    modified = true;
}

// Takes over the tag and the address from the child's document; name, version and vendor stay as
// they were when the child was read.
void CTopology::UpdateChild(IChildDtmProxy& proxy)
{
    const msxml::XmlDocument document = LoadChildDocument(proxy);
    const _bstr_t address = OptionalValue(document, topology_constants::XPathChildBusAddress);
    // Keeps the low 8 bits: 382 becomes 126. The conversion comes before the lookup, so a failure
    // here leaves the entry unchanged.
    const std::uint32_t busAddress = CConversions::to_unsigned_int(address) & 0xFF;
    const auto found = children.find(proxy.GetSystemTag());
    if (found == children.end())
        return;
    found->second->SetTag(OptionalValue(document, topology_constants::XPathChildTag));
    found->second->SetBusAddress(busAddress);
    // SetBusAddress alone leaves the address pending; Commit makes it the stored one.
    found->second->Commit();
    modified = true;
}

// Sets the pending address only. The stored address and the modified flag stay until
// ApplyAddresses takes it over, and DiscardAddresses drops it.
void CTopology::SetChildAddress(const _bstr_t& systemTag, std::uint32_t address)
{
    // Tested before the lookup, so 127 raises even for an unknown tag.
    if (address > static_cast<std::uint32_t>(osmarel::g_highestStationAddress))
        throw _com_error(E_INVALIDARG);
    const auto found = children.find(systemTag);
    if (found != children.end())
        found->second->SetBusAddress(address);
}

// Works on the child's document alone and touches no entry of the topology, so the caller must
// commit the address to the entry afterwards, as ApplyAddresses does.
void CTopology::WriteChildBusAddress(IChildDtmProxy& proxy, std::uint32_t address)
{
    msxml::XmlDocument document = LoadChildDocument(proxy);
    msxml::XmlNode bus = document.selectSingleNode(topology::kMasterSlaveBusQuery);
    // Raised before the document is changed or handed back, so the child keeps its old one.
    if (!bus)
        throw _com_error(E_POINTER);
    CXMLUtilities::SetAttributeValue(bus, _bstr_t(), _bstr_t(topology::kBusAddressAttribute), CConversions::to_string(address));
    proxy.SetParameterDocument(_bstr_t::fromUtf8(document.xml()));
}

void CTopology::ApplyAddresses()
{
    for (const auto& [systemTag, child] : children) {
        // Makes a repeated call resume where a failure stopped. If the second of three pending
        // children fails, the first is already committed and is skipped next time, while the
        // second and third are tried again.
        if (!child->IsChanged())
            continue;
        // The child's own document first: the topology never claims an address the child lacks.
        std::unique_ptr<IChildDtmProxy> proxy = container->CreateProxy(systemTag);
        WriteChildBusAddress(*proxy, child->GetPendingBusAddress());
        child->Commit();
        // A stored address changed: the data set must be written again, or a project saved now
        // would keep the old address.
        modified = true;
    }
}

// Only pending addresses are dropped. Stored addresses do not change, so the modified flag is left
// alone and no child document is written.
void CTopology::DiscardAddresses()
{
    for (const auto& [systemTag, child] : children)
        child->Revert();
}

void CTopology::CommitChildAddress(const _bstr_t& systemTag, std::uint32_t address)
{
    const auto found = children.find(systemTag);
    if (found == children.end())
        return;
    // The address is already in the child's document, so the entry goes from pending to stored at
    // once without using a proxy.
    found->second->SetBusAddress(address);
    found->second->Commit();
    modified = true;
}

void CTopology::Refresh()
{
    std::vector<_bstr_t> tags;
    container->GetChildren(_bstr_t(ui_constants::ProtocolProfibusDpv1), tags);
    // An empty list on either side leaves the topology as it is: the stored children are not
    // cleared when the frame lists none, and an empty topology is not filled here.
    if (tags.empty() || children.empty())
        return;
    // Rebuilt when the frame's children are not the stored ones, whichever child was added or removed.
    const std::set<_bstr_t> listed(tags.begin(), tags.end());
    // Equal counts plus each stored tag being listed prove that both sets are the same. Stored A
    // and B against listed A and C have equal counts, but B is not listed, so the topology is
    // rebuilt.
    bool same = listed.size() == children.size();
    for (auto it = children.begin(); same && it != children.end(); ++it)
        same = listed.count(it->first) != 0;
    if (same)
        return;
    // Filled apart from the children, so a child that cannot be read leaves the old entries in
    // place. All entries are read anew, including those that were already stored, and their
    // pending addresses are not carried over.
    ChildMap rebuilt;
    for (const _bstr_t& tag : tags) {
        std::unique_ptr<IChildDtmProxy> proxy = container->CreateProxy(tag);
        rebuilt[tag] = ReadChild(*proxy);
    }
    children.swap(rebuilt);
}

_bstr_t CTopology::GetUsedAddresses() const
{
    CXmlBuilder builder;
    builder.AddElement(_bstr_t(topology::kTopologyElement));
    auto add = [&](std::uint32_t address) {
        builder.AddElement(_bstr_t(ui_constants::XmlNameAddress));
        builder.SetAttribute(_bstr_t(ui_constants::XmlNameValue), _variant_t(CConversions::to_string(address)));
        // Returns to the root so that the next address becomes a sibling and is not nested in this
        // one.
        builder.MoveToParent();
    };
    for (const auto& [systemTag, child] : children) {
        add(child->GetBusAddress());
        // A pending change occupies two addresses: a child stored at 5 and moving to 9 is listed
        // with both, as its own document still holds 5 until the change is applied.
        if (child->IsChanged())
            add(child->GetPendingBusAddress());
    }
    return builder.GetXML();
}

std::uint32_t CTopology::GetLowestFreeAddress(std::uint32_t committedMaster, std::uint32_t workingMaster,
                                              std::uint32_t bound) const
{
    // Capped at 254, so that 255 can only mean that no address is free; the cap also keeps the
    // loop counter from wrapping when the bound is very large.
    const std::uint32_t last = std::min<std::uint32_t>(bound, topology::kNoFreeAddress - 1);
    for (std::uint32_t address = 0; address <= last; ++address) {
        // The master blocks its committed and its working address, just as a child blocks its
        // stored and its pending one. With the master at 1 and 2 and one child at 0 moving to 3,
        // the answer is 4.
        bool used = address == committedMaster || address == workingMaster;
        for (auto it = children.begin(); !used && it != children.end(); ++it)
            used = it->second->GetBusAddress() == address || it->second->GetPendingBusAddress() == address;
        if (!used)
            return address;
    }
    return topology::kNoFreeAddress;
}

std::uint32_t CTopology::GetHighestUsedAddress(std::uint32_t master, std::uint32_t bound) const
{
    std::uint32_t highest = 0;
    auto consider = [&](std::uint32_t address) {
        // Address 0 and addresses above the bound do not count, so a result of 0 means that none
        // was found in the range. With bound 126, master 2 and a child at 130 moving to 40, the
        // result is 40.
        if (address >= 1 && address <= bound)
            highest = std::max(highest, address);
    };
    consider(master);
    for (const auto& [systemTag, child] : children) {
        consider(child->GetBusAddress());
        consider(child->GetPendingBusAddress());
    }
    return highest;
}

// Writes the entries in system tag order, so the same children give the same text. The attribute
// assigned to each field must match ReadFromXML.
_bstr_t CTopology::WriteToXML()
{
    CXmlBuilder builder;
    builder.AddElement(_bstr_t(topology::kTopologyElement));
    for (const auto& [systemTag, child] : children) {
        builder.AddElement(_bstr_t(topology_constants::ElementDev));
        builder.SetAttribute(_bstr_t(topology_constants::AttributeA), _variant_t(child->GetSystemTag()));
        builder.SetAttribute(_bstr_t(topology_constants::AttributeB), _variant_t(child->GetTag()));
        builder.SetAttribute(_bstr_t(topology_constants::AttributeC), _variant_t(child->GetName()));
        builder.SetAttribute(_bstr_t(topology_constants::AttributeD), _variant_t(child->GetVersion()));
        builder.SetAttribute(_bstr_t(topology_constants::AttributeE), _variant_t(child->GetVendor()));
        // Only the stored address is written; a pending one is not part of the data set.
        builder.SetAttribute(_bstr_t(topology_constants::AttributeF), _variant_t(CConversions::to_string(child->GetBusAddress())));
        builder.MoveToParent();
    }
    return builder.GetXML();
}

void CTopology::ReadFromXML(const _bstr_t& text)
{
    const msxml::XmlDocument document = GetXMLLoader().LoadFromString(text, false, GetNullNamespaceManager());
    // Read whole into a map of its own: a damaged entry leaves the children as they were.
    ChildMap loaded;
    // The query finds the elements at any depth. An absent attribute is read as an empty text.
    for (const msxml::XmlNode& element : document.selectNodes(topology::kDevQuery)) {
        auto child = std::make_shared<CChildDTM>();
        const _bstr_t systemTag = Attribute(element, topology_constants::AttributeA);
        child->Set(systemTag, Attribute(element, topology_constants::AttributeB),
                   Attribute(element, topology_constants::AttributeC), Attribute(element, topology_constants::AttributeD),
                   Attribute(element, topology_constants::AttributeE),
                   CConversions::to_unsigned_int(Attribute(element, topology_constants::AttributeF)));
        // If two elements carry the same system tag, the later one replaces the earlier.
        loaded[systemTag] = std::move(child);
    }
    // Reached only once each entry has been converted. The modified flag is not touched, since the
    // children now match the text just read.
    children.swap(loaded);
}
