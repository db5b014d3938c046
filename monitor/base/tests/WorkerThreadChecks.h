#pragma once
// What the tests of the monitor's and the discovery code's BaseThread share: a worker written as their
// threads are (created with its start held, Execute polls Terminated and sets Finished last), and the
// checks of StopAndWait that hold for both.
#include "monitor/base/ThreadStartGate.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace basethreadtest {

// Polls every millisecond, for at most 5 s.
inline bool eventually(const std::function<bool()>& condition)
{
    return testsupport::waitUntil(condition, std::chrono::seconds(5), std::chrono::milliseconds(1));
}

// Made with ignoreStop, Execute goes on after the stop request until `release` is set too.
template <class BaseThread>
class Worker : public BaseThread {
public:
    explicit Worker(bool ignoreStop = false) : BaseThread(true), ignoreStop_(ignoreStop) {}
    ~Worker() override
    {
        release = true;
        this->StopAndWait();
        this->Join();
    }

    std::atomic<int> runs{0};
    std::atomic<bool> sawStopAtStart{false};
    std::atomic<bool> release{false};

protected:
    void Execute() override
    {
        ++runs;
        sawStopAtStart = this->Terminated.load();
        while (!(this->Terminated && (!ignoreStop_ || release)))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        this->Finished = true;
    }

private:
    const bool ignoreStop_;
};

// StopAndWait on a thread that has already ended returns at once, without a pause on its clock.
template <class BaseThread>
void StopOfEndedThreadReturnsWithoutSleeping()
{
    testsupport::FakeClock clock; // outlives the worker, whose destructor still waits on it
    Worker<BaseThread> worker;
    worker.Resume();
    worker.Terminated = true;
    ASSERT_TRUE(eventually([&] { return worker.ThreadEnded(); }));

    const auto before = clock.now();
    worker.SetStopWaitClock(clock);
    EXPECT_TRUE(worker.StopAndWait());
    EXPECT_EQ(clock.now(), before);
}

// A thread that does not stop within the limit is reported, and the object outlives it until Join.
template <class BaseThread>
void StopThatTimesOutIsReportedAndTheObjectOutlivesItsThread()
{
    testsupport::FakeClock clock;
    Worker<BaseThread> worker(/*ignoreStop=*/true);
    worker.SetStopWaitClock(clock);
    worker.Resume();
    ASSERT_TRUE(eventually([&] { return worker.runs == 1; }));

    const auto before = clock.now();
    EXPECT_FALSE(worker.StopAndWait());
    EXPECT_GT(clock.now() - before, monitor::kStopWaitLimit);
    EXPECT_FALSE(worker.ThreadEnded());

    worker.release = true;
    worker.Join();
    EXPECT_TRUE(worker.ThreadEnded());
}

} // namespace basethreadtest
