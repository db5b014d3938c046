#pragma once
// The record one search reply produces: what a row of the device list shows and what the commands
// for that device are addressed with. Texts are kept within the capacities of DiscoveryProtocol.h.
#include "discovery/core/DiscoveryProtocol.h"

#include <cstdint>
#include <string>

namespace discovery {

struct DiscoveredDevice {
    std::string StationType;
    std::string Vendor;
    std::string Serial;
    std::string SoftwareRevision;
    std::string HardwareRevision;
    std::string Mac;
    std::string IpAddress;
    std::string Netmask;
    std::string Gateway;
    std::string Reserved;
    std::string Uptime;
    std::string DeviceName;
    int DhcpState = kDhcpUnknown;
    std::string PreviousIpAddress;
    std::uint16_t HttpPort = kDefaultHttpPort;
    std::uint16_t Port38888 = kDefaultPort38888;
    std::uint16_t XwkipPort = kDefaultXwkipPort;

    // Rows are the same device when station type, vendor, serial and MAC are equal.
    bool SameDeviceAs(const DiscoveredDevice& other) const
    {
        return StationType == other.StationType && Vendor == other.Vendor && Serial == other.Serial
            && Mac == other.Mac;
    }
};

} // namespace discovery
