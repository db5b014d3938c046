#pragma once
// Helpers of the status-engine tests: a clock on which the engine's pauses take only a moment of
// real time while its calendar moves only when the test says so.
#include "platform/win32/Clock.h"
#include "tools/testsupport/FakeClock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace statustest {

// now() moves only by advance(); sleepFor() sleeps 1 ms of real time whatever it is asked, so the
// polling threads run their cycles fast and the handler sweeps often without moving the calendar.
// It counts the time it was asked to sleep: how long the waits on it would have taken.
class QuickClock final : public win32::Clock {
public:
    TimePoint now() const override { return fake_.now(); }
    void sleepFor(std::chrono::milliseconds duration) override
    {
        asleepMs_ += duration.count();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void advance(std::chrono::milliseconds duration) { fake_.advance(duration); }
    std::int64_t askedSleepMs() const { return asleepMs_.load(); }

private:
    testsupport::FakeClock fake_;
    std::atomic<std::int64_t> asleepMs_{0};
};

} // namespace statustest
