#include "platform/win32/Event.h"
#include "platform/win32/Mutex.h"
#include "platform/win32/Semaphore.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Win32Error.h"
#include "tools/testsupport/FakeClock.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

using namespace win32;

TEST(WaitableTest, WaitForAnyAnswersTheFirstReadyObjectAndTakesOnlyFromIt)
{
    Event autoClear(Event::Reset::Auto);
    Event manualSet(Event::Reset::Manual, true);
    Event autoSet(Event::Reset::Auto, true);

    EXPECT_EQ(waitForAny({&autoClear, &manualSet, &autoSet}, 0), WAIT_OBJECT_0 + 1);
    EXPECT_TRUE(manualSet.isSet());
    EXPECT_TRUE(autoSet.isSet()) << "an auto-reset event not returned by the wait stays set";

    EXPECT_EQ(waitForAny({&autoClear, &autoSet, &manualSet}, 0), WAIT_OBJECT_0 + 1);
    EXPECT_FALSE(autoSet.isSet()) << "the auto-reset event returned by the wait is consumed";
    EXPECT_TRUE(manualSet.isSet());

    EXPECT_EQ(waitForAny({&autoClear, &autoSet}, 0), WAIT_TIMEOUT);
    manualSet.reset();
    EXPECT_EQ(manualSet.wait(0), WAIT_TIMEOUT);
}

TEST(WaitableTest, OneSetOfAnAutoResetEventReleasesExactlyOneWaiter)
{
    testsupport::FakeClock clock;
    Event event(Event::Reset::Auto);
    std::atomic<int> released{0};
    std::atomic<int> timedOut{0};
    {
        Thread first([&] { (event.wait(1000, clock) == WAIT_OBJECT_0 ? released : timedOut)++; });
        Thread second([&] { (event.wait(1000, clock) == WAIT_OBJECT_0 ? released : timedOut)++; });
        event.set();
        // Let the released waiter finish before the clock runs out for the other one, then move the
        // clock on until the other one gives up (it may have started waiting only now).
        while (released.load() == 0)
            std::this_thread::yield();
        while (timedOut.load() + released.load() < 2) {
            clock.advance(std::chrono::milliseconds(1000));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(timedOut.load(), 1);
    EXPECT_FALSE(event.isSet());
}

// A waker hands out its wake-ups and delivers them after releasing the lock, so one may reach a
// thread after its wait has ended, in a later wait, or while the thread ends. Such a late wake-up
// only makes a wait look again: no wait takes a set it was not given, a wait for an event nobody
// sets still runs its time out, and threads may end with wake-ups under way.
TEST(WaitableTest, LateWakeUpsNeitherEndAWaitNorOutliveTheirThread)
{
    Event shared(Event::Reset::Auto);
    std::atomic<bool> storming{true};
    std::atomic<int> sets{0};
    std::atomic<int> taken{0};
    std::atomic<int> endedEarly{0};
    {
        Thread setter([&] {
            while (storming.load()) {
                shared.set();
                ++sets;
                std::this_thread::yield();
            }
        });
        for (int round = 0; round < 20; ++round) {
            std::vector<std::unique_ptr<Thread>> waiters;
            for (int i = 0; i < 6; ++i) {
                waiters.push_back(std::make_unique<Thread>([&] {
                    Event never(Event::Reset::Manual);
                    for (int k = 0; k < 20; ++k) {
                        if (waitForAny({&never, &shared}, 1) == WAIT_OBJECT_0 + 1)
                            ++taken;
                    }
                    // A wake-up meant for the waits above must not end this one.
                    if (never.wait(5) != WAIT_TIMEOUT)
                        ++endedEarly;
                }));
            }
        }
        storming = false;
    }
    EXPECT_EQ(endedEarly.load(), 0);
    EXPECT_GT(taken.load(), 0);
    EXPECT_LE(taken.load(), sets.load()) << "no wait takes a set that was not made";
}

TEST(WaitableTest, WaitEndsWhenAnotherThreadSignalsOrTheFakeClockRunsOut)
{
    Event quit(Event::Reset::Manual);
    Semaphore work(0, 5);
    testsupport::FakeClock clock;
    std::uint32_t result = 0;
    {
        Thread waiter([&] { result = waitForAny({&quit, &work}, INFINITE); });
        ASSERT_TRUE(work.release());
    }
    EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
    {
        Thread waiter([&] { result = waitForAny({&quit, &work}, 250, clock); });
        while (waiter.wait(0) == WAIT_TIMEOUT) {
            clock.advance(std::chrono::milliseconds(250));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(result, WAIT_TIMEOUT);
}

TEST(WaitableTest, SemaphoreCountsWithinItsMaximum)
{
    Semaphore slots(1, 2);
    long previous = -1;
    EXPECT_TRUE(slots.release(1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(slots.release(1)) << "past the maximum";
    EXPECT_FALSE(slots.release(0));
    EXPECT_EQ(slots.wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(slots.wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(slots.wait(0), WAIT_TIMEOUT);
}

TEST(WaitableTest, MutexIsReentrantForItsOwnerOnly)
{
    Mutex mutex;
    ASSERT_EQ(mutex.lock(0), WAIT_OBJECT_0);
    ASSERT_EQ(mutex.lock(0), WAIT_OBJECT_0);
    std::uint32_t other = 0;
    bool otherReleased = true;
    Thread([&] {
        other = mutex.lock(0);
        otherReleased = mutex.release();
    }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    EXPECT_FALSE(otherReleased);

    EXPECT_TRUE(mutex.release());
    Thread([&] { other = mutex.lock(0); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT) << "still held once";
    EXPECT_TRUE(mutex.release());
    EXPECT_FALSE(mutex.release());
    Thread([&] {
        other = mutex.lock(0);
        mutex.release();
    }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
}

TEST(WaitableTest, ThreadIsJoinedAndItsEndCanBeWaitedFor)
{
    Event go(Event::Reset::Manual);
    std::atomic<bool> done{false};
    {
        Thread worker([&] {
            go.wait(INFINITE);
            done = true;
        });
        EXPECT_EQ(worker.wait(0), WAIT_TIMEOUT);
        EXPECT_EQ(waitForAny({&go, &worker.finished()}, 0), WAIT_TIMEOUT);
        go.set();
        EXPECT_EQ(waitForAny({&worker.finished()}, INFINITE), WAIT_OBJECT_0);
        EXPECT_FALSE(worker.start([] {})) << "not joined yet";
    }
    EXPECT_TRUE(done.load());
}
