/*
 * Checks the life of a BaseThread from suspended start through resume and stop to destruction,
 * using a Worker that counts its runs. The cases of an already ended thread and of a stop that
 * times out are run by shared templates, instantiated here for this base class.
 */
#include "discovery/base/BaseThread.h"
#include "monitor/base/tests/WorkerThreadChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

using basethreadtest::eventually;
using Worker = basethreadtest::Worker<discovery::BaseThread>;

TEST(DiscoveryBaseThread, SuspendedThreadRunsAfterResumeAndStopsPromptly)
{
    Worker worker;
    ASSERT_TRUE(worker.HasThread());
    EXPECT_NE(worker.ThreadId(), 0u);
    // Gives a thread that was not held time to run, so zero runs means the gate kept it back.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.runs, 0);

    EXPECT_EQ(worker.Resume(), 1);
    // The gate is already open, so the previous suspend count is 0.
    EXPECT_EQ(worker.Resume(), 0);
    ASSERT_TRUE(eventually([&] { return worker.runs == 1; }));
    EXPECT_TRUE(worker.StopAndWait());
    EXPECT_TRUE(worker.Finished);
}

TEST(DiscoveryBaseThread, StopOfNeverResumedThreadRunsExecuteOnceWhichSeesTheStop)
{
    Worker worker;
    EXPECT_TRUE(worker.StopAndWait());
    // StopAndWait may return on Finished, which can come before ended_, so the end is polled for.
    EXPECT_TRUE(eventually([&] { return worker.ThreadEnded(); }));
    EXPECT_EQ(worker.runs, 1);
    EXPECT_TRUE(worker.sawStopAtStart);
    EXPECT_TRUE(worker.Finished);
}

TEST(DiscoveryBaseThread, DestroyedWhileSuspendedRunsNoExecute)
{
    // Lives outside the thread object, so the count can be read after the object is destroyed.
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
    basethreadtest::StopOfEndedThreadReturnsWithoutSleeping<discovery::BaseThread>();
}

TEST(DiscoveryBaseThread, StopThatTimesOutIsReported)
{
    basethreadtest::StopThatTimesOutIsReportedAndTheObjectOutlivesItsThread<discovery::BaseThread>();
}

} // namespace
