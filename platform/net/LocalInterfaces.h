#pragma once
// The machine's network interfaces with their first IPv4 address, as getifaddrs reports them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct LocalInterface {
    std::string name;            // "eth0"
    unsigned index = 0;          // the kernel's interface index
    std::uint32_t address = 0;   // first IPv4 address, host order
    std::uint32_t netmask = 0;   // its netmask, host order
    std::array<std::uint8_t, 6> hardwareAddress {};
    bool hasHardwareAddress = false;
    bool up = false;
    bool loopback = false;
};

// Interfaces that carry an IPv4 address, in the order the system lists them; loopback interfaces
// only when asked for. Empty when the list cannot be read.
std::vector<LocalInterface> listLocalInterfaces(bool includeLoopback);

} // namespace net
