/*
 * Pairs one reading of the given clock with the system time, then dates later points by the days
 * elapsed since.
 */
#include "monitor/core/OleDateClock.h"

#include <chrono>

namespace monitor {

namespace {
constexpr double SecondsPerDay = 86400.0;
constexpr double UnixEpochAsDate = 25569.0; // 1 January 1970
} // namespace

OleDateClock::OleDateClock(win32::Clock& clock)
    : clock_(clock), origin_(clock.now())
{
    // Later changes to the system time do not shift the dates.
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    originDate_ = FromUnixSeconds(std::chrono::duration<double>(wall).count());
}

double OleDateClock::Now() const { return At(clock_.now()); }

double OleDateClock::At(win32::Clock::TimePoint point) const
{
    // Six hours after origin_ adds 21600 / 86400 = 0.25.
    return originDate_ + std::chrono::duration<double>(point - origin_).count() / SecondsPerDay;
}

// No time zone is applied: 43200 gives 25569.5, noon UTC.
double OleDateClock::FromUnixSeconds(double seconds) { return UnixEpochAsDate + seconds / SecondsPerDay; }

} // namespace monitor
