/*
 * Keeps simulated time as one atomic count of steady_clock ticks, which now() wraps and advance()
 * adds to.
 */
#include "tools/testsupport/FakeClock.h"

namespace testsupport {

FakeClock::TimePoint FakeClock::now() const
{
    return TimePoint(std::chrono::steady_clock::duration(ticks_.load()));
}

void FakeClock::advance(std::chrono::milliseconds duration)
{
    ticks_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration).count();
}

} // namespace testsupport
