/*
 * Takes a snapshot of the network adapters and answers range questions about it with mask
 * arithmetic. The constructors fill adapters_ and afterwards only the Active flags change, so an
 * index keeps its meaning for the life of the object. The text and range methods look their
 * adapter up through Adapter, whose null result becomes their -1, and they write no output in that
 * case. A scan takes first and count from ScanRange.
 */
#include "discovery/core/LocalIpInfo.h"

#include "platform/net/Ipv4Text.h"
#include "platform/net/LocalInterfaces.h"

#include <bit>
#include <cstdio>

namespace discovery {

namespace {

constexpr std::size_t kDescriptionLimit = 255;
constexpr std::size_t kAdapterNameLimit = 259;

std::string macText(const net::LocalInterface& item)
{
    if (!item.hasHardwareAddress)
        return {};
    // Six pairs of digits and five colons make 17 characters, plus the terminating zero.
    char text[18];
    const auto& b = item.hardwareAddress;
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

} // namespace

LocalIpInfo::LocalIpInfo()
{
    for (const net::LocalInterface& item : net::listLocalInterfaces(false)) {
        LocalAdapter adapter;
        adapter.Address = item.address;
        adapter.Mask = item.netmask;
        adapter.MacText = macText(item);
        adapter.Description = item.name.substr(0, kDescriptionLimit);
        adapter.AdapterName = item.name.substr(0, kAdapterNameLimit);
        adapters_.push_back(std::move(adapter));
    }
}

LocalIpInfo::LocalIpInfo(std::vector<LocalAdapter> adapters) : adapters_(std::move(adapters)) { }

// The pointer refers into adapters_ and is valid only as long as this object lives.
const LocalAdapter* LocalIpInfo::Adapter(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return &adapters_[static_cast<std::size_t>(index)];
}

void LocalIpInfo::MarkActive(int index)
{
    if (index >= 0 && index < Count())
        adapters_[static_cast<std::size_t>(index)].Active = true;
}

bool LocalIpInfo::IsInLocalRange(const std::string& deviceIp, const std::string& deviceNetmask) const
{
    const auto ip = net::parseDottedQuad(deviceIp);
    const auto mask = net::parseDottedQuad(deviceNetmask);
    if (!ip || !mask)
        return false;
    for (const LocalAdapter& adapter : adapters_) {
        if ((adapter.Address & adapter.Mask) == (*ip & adapter.Mask) && *mask == adapter.Mask)
            return true;
    }
    return false;
}

int LocalIpInfo::RangeText(int index, std::string* text) const
{
    const LocalAdapter* adapter = Adapter(index);
    if (!adapter || !text)
        return -1;
    *text = FormatAddress(adapter->Address & adapter->Mask) + " - " + FormatAddress(adapter->Address | ~adapter->Mask);
    return 0;
}

int LocalIpInfo::ScanRange(int index, std::uint32_t* first, int* count) const
{
    const LocalAdapter* adapter = Adapter(index);
    if (!adapter || !first || !count)
        return -1;
    *first = (adapter->Address & adapter->Mask) + 1;
    *count = RangeSize(adapter->Mask);
    return 0;
}

int LocalIpInfo::NetmaskText(int index, std::string* text) const
{
    const LocalAdapter* adapter = Adapter(index);
    if (!adapter || !text)
        return -1;
    *text = FormatAddress(adapter->Mask);
    return 0;
}

int LocalIpInfo::AddressText(int index, std::string* text) const
{
    const LocalAdapter* adapter = Adapter(index);
    if (!adapter || !text)
        return -1;
    *text = FormatAddress(adapter->Address);
    return 0;
}

int LocalIpInfo::RangeSize(std::uint32_t mask)
{
    if (mask == 0 || mask == 0xFFFFFFFFu)
        return -1;
    const int zeros = std::countr_zero(mask);
    // A mask of /1 would give 2^31 - 1, the largest count an int holds.
    return static_cast<int>((std::uint64_t {1} << zeros) - 1);
}

std::string FormatAddress(std::uint32_t address)
{
    return net::formatDottedQuad(address);
}

} // namespace discovery
