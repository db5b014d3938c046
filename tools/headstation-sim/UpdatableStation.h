#pragma once
// A head station whose firmware can be updated over the network, as the program runs it: its HTTP data
// server (the status the monitor polls, with the port of the update side) and an XWKIP server with the
// firmware update side. An accepted update restarts the station: the data server goes down at once and
// comes back on the same port after the restart delay, reporting the version the file package carries.
#include "tools/headstation-sim/FirmwareUpdateSide.h"
#include "tools/headstation-sim/HttpDataServer.h"
#include "tools/headstation-sim/XwkipServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace headstation {

// The firmware version a file package carries (big-endian u16 at this offset: major << 12 | minor).
inline constexpr std::size_t kFilePackageVersionOffset = 18;

// "V<major>.<minor>" with three digits of minor, as the station shows its software version.
std::string FirmwareVersionText(std::uint16_t version);

class UpdatableStation {
public:
    struct Options {
        std::string address = "127.0.0.1";
        std::uint32_t serialNumber = 1000;
        std::string softwareVersion = "V1.302";
        std::string user = "admin";
        std::string password = "secret"; // administrator password of both sides
        std::chrono::milliseconds restartDelay{8000};
    };

    explicit UpdatableStation(Options options);
    ~UpdatableStation();
    UpdatableStation(const UpdatableStation&) = delete;
    UpdatableStation& operator=(const UpdatableStation&) = delete;

    bool Start(std::string* error = nullptr);
    std::uint16_t HttpPort() const { return httpPort_; }
    std::uint16_t UpdatePort() const { return xwkip_.port(); }
    HttpDataServer& Http() { return http_; }
    FirmwareUpdateSide& Update() { return update_; }
    // Switches the records of both sides on or off (the XWKIP requests, the update blocks, the data
    // server's requests); the program runs without them.
    void SetRecordRequests(bool record);
    // Restarts completed since the start.
    unsigned Restarts() const;

private:
    void Applied(const AppliedUpdate& update);
    void RestartLoop();

    Options options_;
    XwkipServer xwkip_;
    FirmwareUpdateSide update_;
    HttpDataServer http_;
    std::atomic<std::uint16_t> httpPort_{0};
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::optional<std::chrono::steady_clock::time_point> restartAt_;
    std::string nextVersion_;
    unsigned restarts_ = 0;
    bool ending_ = false;
    std::thread restarter_;
};

} // namespace headstation
