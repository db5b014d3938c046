#pragma once
#include "platform/win32/Clock.h"

#include <atomic>

namespace testsupport {

// Simulated time: now() moves only when a test advances it or code sleeps on it, so code with
// time-outs runs at full speed and always the same way.
class FakeClock final : public win32::Clock {
public:
    TimePoint now() const override;
    void sleepFor(std::chrono::milliseconds duration) override { advance(duration); }
    void advance(std::chrono::milliseconds duration);

private:
    std::atomic<std::chrono::steady_clock::rep> ticks_{std::chrono::steady_clock::duration(std::chrono::hours(1)).count()};
};

} // namespace testsupport
