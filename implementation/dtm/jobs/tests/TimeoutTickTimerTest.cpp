// The time-out tick timer on a simulated clock: ticks reach the owner one interval after the previous
// callback returned, never after Stop, and Start/Stop from two threads never deadlock.
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "implementation/dtm/jobs/TimeoutTickTimer.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Records the simulated time of each tick; optionally spends simulated time in the callback or asks
// the timer whether it runs (as the job handler does).
class TickOwner : public IJobHandlerTimerAccess {
public:
    explicit TickOwner(testsupport::FakeClock& clock) : clock_(clock) {}
    void CreateJobTimeoutTick() override
    {
        if (timer != nullptr)
            timer->IsRunning();
        {
            std::lock_guard lock(lock_);
            times_.push_back(clock_.now());
        }
        if (callbackTime.count() != 0)
            clock_.sleepFor(callbackTime);
    }
    std::size_t count() const
    {
        std::lock_guard lock(lock_);
        return times_.size();
    }
    std::vector<win32::Clock::TimePoint> times() const
    {
        std::lock_guard lock(lock_);
        return times_;
    }

    std::chrono::milliseconds callbackTime{0};
    CTimeoutTickTimer* timer = nullptr;

private:
    testsupport::FakeClock& clock_;
    mutable std::mutex lock_;
    std::vector<win32::Clock::TimePoint> times_;
};

// Moves the simulated clock in small steps, giving the timer thread time to see each one.
void Advance(testsupport::FakeClock& clock, std::chrono::milliseconds total)
{
    for (auto moved = 0ms; moved < total; moved += 5ms) {
        clock.advance(5ms);
        std::this_thread::sleep_for(1ms);
    }
}

} // namespace

TEST(TimeoutTickTimer, NoTickAfterStop)
{
    testsupport::FakeClock clock;
    TickOwner owner(clock);
    CTimeoutTickTimer timer(&owner, 100, clock);
    timer.Start();
    EXPECT_TRUE(timer.IsRunning());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        clock.advance(5ms);
        return owner.count() >= 2;
    }));
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    const std::size_t ticks = owner.count();
    Advance(clock, 1000ms);
    EXPECT_EQ(owner.count(), ticks);

    // Started again, it ticks again.
    timer.Start();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        clock.advance(5ms);
        return owner.count() > ticks;
    }));
    timer.Stop();
}

TEST(TimeoutTickTimer, StartTwiceStartsOneThreadAndStopWithoutThreadReturns)
{
    adaptertest::LockedLogger logger;
    testsupport::FakeClock clock;
    TickOwner owner(clock);
    CTimeoutTickTimer timer(&owner, 100, clock);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    timer.Start();
    timer.Start();
    timer.Stop();
    const auto texts = logger.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "CTimeoutTickTimer::Start - Begin"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "CTimeoutTickTimer::Start - End"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "CTimeoutTickTimer::Stop - End"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "CTimeoutTickTimer::ReadLoop - Enter"), 1);
}

TEST(TimeoutTickTimer, PeriodIsTheIntervalPlusTheCallbackWithoutCatchingUp)
{
    testsupport::FakeClock clock;
    TickOwner owner(clock);
    owner.callbackTime = 30ms;
    CTimeoutTickTimer timer(&owner, 100, clock);
    const auto start = clock.now();
    timer.Start();
    Advance(clock, 1300ms);
    timer.Stop();
    const auto times = owner.times();
    ASSERT_GE(times.size(), 2u);
    // The time that passed (the callbacks' own included) holds no more periods of 130 ms.
    EXPECT_LE(times.size(), static_cast<std::size_t>((clock.now() - start) / 130ms));
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 130ms);
}

TEST(TimeoutTickTimer, StartAndStopOnTwoThreadsWhileTicksAskIfItRuns)
{
    testsupport::FakeClock clock;
    TickOwner owner(clock);
    CTimeoutTickTimer timer(&owner, 1, clock);
    owner.timer = &timer;
    std::atomic<bool> done{false};
    std::thread ticking([&] {
        while (!done) {
            clock.advance(1ms);
            std::this_thread::yield();
        }
    });
    std::thread starter([&] {
        for (int i = 0; i < 300; ++i)
            timer.Start();
    });
    for (int i = 0; i < 300; ++i)
        timer.Stop();
    starter.join();
    timer.Stop();
    done = true;
    ticking.join();
    const std::size_t ticks = owner.count();
    Advance(clock, 50ms);
    EXPECT_EQ(owner.count(), ticks);
}

TEST(TimeoutTickTimer, KeepsOneThreadAndGivesEachStartAFullIntervalBeforeItsFirstTick)
{
    adaptertest::LockedLogger logger;
    testsupport::FakeClock clock;
    TickOwner owner(clock);
    {
        CTimeoutTickTimer timer(&owner, 100, clock);
        for (int round = 0; round < 3; ++round) {
            const std::size_t before = owner.count();
            timer.Start();
            EXPECT_TRUE(timer.IsRunning());
            const auto started = clock.now();
            ASSERT_TRUE(testsupport::waitUntil([&] {
                clock.advance(5ms);
                return owner.count() > before;
            }));
            EXPECT_GE(owner.times()[before] - started, 100ms) << "round " << round;
            timer.Stop();
            EXPECT_FALSE(timer.IsRunning());
            // Stopped half-way through an interval: the next Start does not inherit the rest of it.
            Advance(clock, 50ms);
        }
        const auto texts = logger.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "CTimeoutTickTimer::ReadLoop - Enter"), 1);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "CTimeoutTickTimer::ReadLoop - Leave"), 0);
    }
    // The thread ends with the timer.
    const auto texts = logger.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "CTimeoutTickTimer::ReadLoop - Leave"), 1);
}
