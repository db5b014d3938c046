#pragma once
// Date-times as the monitor shows and compares them: days since 30 December 1899 with the time of day
// as the fraction. They are read from the status engine's clock, so a test clock moves them too; the
// calendar date is fixed once, when the object is made.
#include "platform/win32/Clock.h"

namespace monitor {

class OleDateClock {
public:
    explicit OleDateClock(win32::Clock& clock);

    win32::Clock& Clock() const { return clock_; }
    double Now() const;
    // The date-time of a point on the clock.
    double At(win32::Clock::TimePoint point) const;

    // System time (seconds since 1970) as a date-time.
    static double FromUnixSeconds(double seconds);

private:
    win32::Clock& clock_;
    win32::Clock::TimePoint origin_;
    double originDate_;
};

} // namespace monitor
