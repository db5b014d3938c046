/*
 * Runs a firmware update server and an HTTP data server side by side and plays the restart that
 * follows an accepted update. Start brings up both servers; later the update side calls Applied,
 * which stops the data server and sets restartAt_, and the RestartLoop thread brings it back on
 * the port Start remembered. The two meet in restartAt_ and nextVersion_, guarded by lock_, with
 * wake_ signalling changes.
 */
#include "tools/headstation-sim/UpdatableStation.h"

#include <cstdio>

namespace headstation {

namespace {

// The port stays at its default 0, so any free one is taken; Start passes the number on through
// the data server's state.
XwkipServer::Options UpdateSideOptions(const UpdatableStation::Options& options)
{
    XwkipServer::Options xwkip;
    xwkip.address = options.address;
    xwkip.loginRequired = true;
    xwkip.user = options.user;
    xwkip.password = options.password;
    return xwkip;
}

} // namespace

std::string FirmwareVersionText(std::uint16_t version)
{
    char text[16];
    // The top four bits are the major number, the low twelve the minor: 0x112E gives 1 and 0x12E =
    // 302, so "V1.302". The longest text, "V15.4095", fits the buffer.
    std::snprintf(text, sizeof text, "V%u.%03u", static_cast<unsigned>(version >> 12), static_cast<unsigned>(version & 0x0FFF));
    return text;
}

// xwkip_ and update_ are built from options_, which must stay declared before them. The thread
// starts in the body, when the members it uses exist.
UpdatableStation::UpdatableStation(Options options)
    : options_(std::move(options)), xwkip_(UpdateSideOptions(options_)), update_(xwkip_, {options_.serialNumber, true})
{
    update_.setApplyHandler([this](const AppliedUpdate& update) { Applied(update); });
    restarter_ = std::thread([this] { RestartLoop(); });
}

UpdatableStation::~UpdatableStation()
{
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    wake_.notify_all();
    // Joined before http_.Stop(), or a restart falling due could start the data server again after
    // it. xwkip_ is stopped here because update_ and lock_ are destroyed before it.
    restarter_.join();
    xwkip_.stop();
    http_.Stop();
}

void UpdatableStation::SetRecordRequests(bool record)
{
    xwkip_.receivedRecord().setEnabled(record);
    update_.blockRecord().setEnabled(record);
    http_.SetRecordRequests(record);
}

bool UpdatableStation::Start(std::string* error)
{
    // Started first, since its port is known only once it listens and must be in the state before
    // the data server answers.
    if (!xwkip_.start(error))
        return false;
    http_.UpdateState([this](SimDeviceState& state) {
        state.serialNumber = options_.serialNumber;
        state.serialText = std::to_string(options_.serialNumber);
        state.softwareVersion = options_.softwareVersion;
        state.updatePort = xwkip_.port();
        state.user = options_.user;
        state.password = options_.password;
    });
    if (!http_.Start(options_.address)) {
        if (error)
            *error = "the data server cannot listen on " + options_.address;
        return false;
    }
    httpPort_ = http_.Port();
    return true;
}

unsigned UpdatableStation::Restarts() const
{
    std::lock_guard guard(lock_);
    return restarts_;
}

void UpdatableStation::Applied(const AppliedUpdate& update)
{
    // The version takes bytes 18 and 19, so a package under 20 bytes causes no restart.
    if (!update.accepted || update.filePackage.size() < kFilePackageVersionOffset + 2)
        return;
    const auto version = static_cast<std::uint16_t>(update.filePackage[kFilePackageVersionOffset] << 8 |
                                                    update.filePackage[kFilePackageVersionOffset + 1]);
    // The station restarts with the new firmware: its data server is gone until the restart is over.
    // Stopped and scheduled under the lock the restart holds while it starts the server, so a
    // restart that is due runs wholly before this stop or after it, never beside it.
    {
        std::lock_guard guard(lock_);
        http_.Stop();
        nextVersion_ = FirmwareVersionText(version);
        // A further update before the restart replaces the version and starts the delay afresh.
        restartAt_ = std::chrono::steady_clock::now() + options_.restartDelay;
    }
    wake_.notify_all();
}

void UpdatableStation::RestartLoop()
{
    std::unique_lock guard(lock_);
    while (!ending_) {
        if (!restartAt_) {
            wake_.wait(guard);
            continue;
        }
        if (wake_.wait_until(guard, *restartAt_, [this] { return ending_; }))
            break;
        // An update applied during the wait may have moved restartAt_ later; then the loop waits
        // again for the new time.
        if (std::chrono::steady_clock::now() < *restartAt_)
            continue;
        // Cleared before the attempt, so each due time leads to one start, successful or not.
        restartAt_.reset();
        http_.UpdateState([&](SimDeviceState& state) { state.softwareVersion = nextVersion_; });
        const bool started = http_.Start(options_.address, httpPort_);
        if (started)
            ++restarts_;
        else
            std::fprintf(stderr, "headstation-sim: station %u could not take its port %u back after the update\n",
                         static_cast<unsigned>(options_.serialNumber), static_cast<unsigned>(httpPort_));
    }
}

} // namespace headstation
