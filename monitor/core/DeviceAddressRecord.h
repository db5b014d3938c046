#pragma once
// What the request writer and the polling thread need to know of one head station. The texts change
// only while no polling thread exists; the serial number and the update port are written by the
// polling thread while other threads read them, hence atomic.
#include <atomic>
#include <cstdint>
#include <string>

namespace monitor {

struct DeviceAddressRecord {
    std::string clientName; // the HTTP client name
    std::string address;    // IP address or DNS name
    std::string userName;   // empty when none was configured
    std::string password;   // empty when none was configured
    std::uint16_t port = 0;
    std::atomic<std::uint16_t> updatePort{0};
    std::atomic<std::uint32_t> serialNumber{0}; // 0 until the head station reported it
    bool ignoreSystemWarnings = false;
    bool ignoreSyncs = false;
    std::uint32_t pollPause = 100; // milliseconds between poll steps
};

} // namespace monitor
