#include "discovery/base/BaseThread.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class Worker : public discovery::BaseThread {
public:
    explicit Worker(bool ignoreStop = false) : BaseThread(true), ignoreStop_(ignoreStop) {}
    ~Worker() override
    {
        release = true;
        StopAndWait();
        Join();
    }

    std::atomic<int> runs{0};
    std::atomic<bool> sawStopAtStart{false};
    std::atomic<bool> release{false};

protected:
    void Execute() override
    {
        ++runs;
        sawStopAtStart = Terminated.load();
        while (!(Terminated && (!ignoreStop_ || release)))
            std::this_thread::sleep_for(1ms);
        Finished = true;
    }

private:
    const bool ignoreStop_;
};

template <typename Predicate>
bool eventually(Predicate predicate)
{
    for (int i = 0; i < 5000 && !predicate(); ++i)
        std::this_thread::sleep_for(1ms);
    return predicate();
}

TEST(DiscoveryBaseThread, SuspendedThreadRunsAfterResumeAndStopsPromptly)
{
    Worker worker;
    ASSERT_TRUE(worker.HasThread());
    EXPECT_NE(worker.ThreadId(), 0u);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.runs, 0);

    EXPECT_EQ(worker.Resume(), 1);
    EXPECT_EQ(worker.Resume(), 0);
    ASSERT_TRUE(eventually([&] { return worker.runs == 1; }));
    EXPECT_TRUE(worker.StopAndWait());
    EXPECT_TRUE(worker.Finished);
}

TEST(DiscoveryBaseThread, StopOfNeverResumedThreadRunsExecuteOnceWhichSeesTheStop)
{
    Worker worker;
    EXPECT_TRUE(worker.StopAndWait());
    EXPECT_TRUE(eventually([&] { return worker.ThreadEnded(); }));
    EXPECT_EQ(worker.runs, 1);
    EXPECT_TRUE(worker.sawStopAtStart);
    EXPECT_TRUE(worker.Finished);
}

TEST(DiscoveryBaseThread, DestroyedWhileSuspendedRunsNoExecute)
{
    std::atomic<int> runs{0};
    struct Counting : discovery::BaseThread {
        explicit Counting(std::atomic<int>& runs) : BaseThread(true), runs_(runs) {}
        void Execute() override { ++runs_; }
        std::atomic<int>& runs_;
    };
    {
        Counting never(runs);
    }
    EXPECT_EQ(runs, 0);
}

TEST(DiscoveryBaseThread, StopOfEndedThreadReturnsWithoutSleeping)
{
    testsupport::FakeClock clock;  // outlives the worker, whose destructor still waits on it
    Worker worker;
    worker.Resume();
    worker.Terminated = true;
    ASSERT_TRUE(eventually([&] { return worker.ThreadEnded(); }));
    const auto before = clock.now();
    worker.SetStopWaitClock(clock);
    EXPECT_TRUE(worker.StopAndWait());
    EXPECT_EQ(clock.now(), before);
}

TEST(DiscoveryBaseThread, StopThatTimesOutIsReported)
{
    testsupport::FakeClock clock;
    Worker worker(/*ignoreStop=*/true);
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

} // namespace
