#pragma once
// What a remote update thread needs of the head station's device collector: a copy of its address
// record, and the state of the monitor's own status connection to it.
#include <cstdint>
#include <string>

namespace monitor {

// The address record as one run of an update uses it, copied under the collector's lock (the polling
// thread writes the update port and the serial number while the update runs).
struct UpdateAddress {
    std::string address;
    std::string userName;
    std::string password;
    std::uint16_t updatePort = 0;
    std::uint32_t serialNumber = 0;
};

class RemoteUpdateDevice {
public:
    virtual ~RemoteUpdateDevice() = default;
    virtual UpdateAddress CopyUpdateAddress() = 0;
    // The monitor's status connection to the head station is up.
    virtual bool IsConnected() = 0;
    // Status poll cycles completed since the last failed connection attempt.
    virtual std::uint32_t GetCompletedCycles() = 0;
    // The head station's firmware version word (major << 12 | minor).
    virtual std::uint16_t GetSoftwareVersion() = 0;
    // Stores the revision text and the version word made from it ("?" gives 0).
    virtual void SetSoftwareRevision(const char* text) = 0;
};

} // namespace monitor
