/*
 * Keeps the time of the latest request per kind and MAC and a running count per kind, both under
 * one mutex. A request has to be recorded before its reply is judged: Expects accepts the reply by
 * the request's age, and RequestCount ties it to the newest request.
 */
#include "discovery/core/ChangeRequestLedger.h"

#include "discovery/core/DiscoveryProtocol.h"

namespace discovery {

ChangeRequestLedger::ChangeRequestLedger(win32::Clock& clock, std::chrono::milliseconds window)
    : clock_(clock), window_(window)
{
}

ChangeRequestLedger& ChangeRequestLedger::Process()
{
    static ChangeRequestLedger ledger(win32::Clock::system(), kChangeReplyWindow);
    return ledger;
}

void ChangeRequestLedger::Record(ChangeKind kind, const std::string& mac)
{
    const auto now = clock_.now();
    std::lock_guard lock(mutex_);
    // Old entries go as new ones come, so the ledger never outgrows the requests of one window.
    for (auto it = sent_.begin(); it != sent_.end();)
        it = now - it->second > window_ ? sent_.erase(it) : std::next(it);
    // A second request to the same device overwrites the time and so restarts its window.
    sent_[{ kind, mac }] = now;
    ++requests_[kind];
}

std::uint64_t ChangeRequestLedger::RequestCount(ChangeKind kind) const
{
    std::lock_guard lock(mutex_);
    const auto found = requests_.find(kind);
    return found == requests_.end() ? 0 : found->second;
}

bool ChangeRequestLedger::Expects(ChangeKind kind, const std::string& mac) const
{
    const auto now = clock_.now();
    std::lock_guard lock(mutex_);
    for (const auto& [key, when] : sent_) {
        // An age equal to the window still counts, matching the strict comparison in Record: with
        // 10 s, an entry exactly 10 s old is neither erased nor refused.
        if (key.first == kind && (mac.empty() || key.second == mac) && now - when <= window_)
            return true;
    }
    return false;
}

} // namespace discovery
