#pragma once
// The PC's network adapters, read once: where the discovery sockets are bound, whether a device lies
// in a local network, and which ranges the free-address search can probe. Addresses in host order.
#include <cstdint>
#include <string>
#include <vector>

namespace discovery {

struct LocalAdapter {
    std::uint32_t Address = 0;
    std::uint32_t Mask = 0;
    std::string MacText;     // "00:1A:2B:3C:4D:5E"
    std::string Description; // at most 255 characters
    std::string AdapterName; // the interface name, at most 259 characters
    bool Active = false;     // a discovery socket is bound to this adapter
};

class LocalIpInfo {
public:
    // Reads the adapters that carry an IPv4 address, loopback left out.
    LocalIpInfo();
    // A fixed list, for tests and callers that read the adapters themselves.
    explicit LocalIpInfo(std::vector<LocalAdapter> adapters);

    int Count() const { return static_cast<int>(adapters_.size()); }
    const LocalAdapter* Adapter(int index) const;
    void MarkActive(int index);

    // True when some adapter has the device's network part under its mask and the same mask.
    bool IsInLocalRange(const std::string& deviceIp, const std::string& deviceNetmask) const;
    // 0 and "network - broadcast", dotted; -1 for a bad index.
    int RangeText(int index, std::string* text) const;
    // 0 with first = network + 1 and count = RangeSize(mask); -1 for a bad index.
    int ScanRange(int index, std::uint32_t* first, int* count) const;
    int NetmaskText(int index, std::string* text) const;
    int AddressText(int index, std::string* text) const;

    // 2^(trailing zero bits of the mask) - 1; -1 for the masks 0 and 255.255.255.255.
    static int RangeSize(std::uint32_t mask);

private:
    std::vector<LocalAdapter> adapters_;
};

// The dotted text of a host-order address.
std::string FormatAddress(std::uint32_t address);

} // namespace discovery
