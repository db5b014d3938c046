#pragma once
// Which devices this process asked to change their IP settings or name, and when. Change replies
// arrive by broadcast from anyone; only a reply for a device asked within the last seconds is taken,
// so no other host can rewrite rows or raise notifications. One ledger serves the whole process.
#include "platform/win32/Clock.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace discovery {

enum class ChangeKind { IpSettings, Name };

class ChangeRequestLedger {
public:
    explicit ChangeRequestLedger(win32::Clock& clock = win32::Clock::system(),
        std::chrono::milliseconds window = std::chrono::seconds(10));

    static ChangeRequestLedger& Process();

    void Record(ChangeKind kind, const std::string& mac);
    // True when a request of this kind went to mac within the window; an empty mac (an error notice
    // names no device) asks whether any request of this kind did.
    bool Expects(ChangeKind kind, const std::string& mac) const;
    // How many requests of this kind were recorded so far: a reply arriving after a new request
    // belongs to that request, however much it resembles the reply to an earlier one.
    std::uint64_t RequestCount(ChangeKind kind) const;

private:
    win32::Clock& clock_;
    const std::chrono::milliseconds window_;
    mutable std::mutex mutex_;
    std::map<std::pair<ChangeKind, std::string>, win32::Clock::TimePoint> sent_;
    std::map<ChangeKind, std::uint64_t> requests_;
};

} // namespace discovery
