/*
 * Takes the monitor's BaseThread through its life: held after construction, let go by Resume,
 * ended by StopAndWait. The last two tests run check templates from WorkerThreadChecks.h on the
 * same class.
 */
#include "monitor/base/BaseThread.h"
#include "monitor/base/tests/WorkerThreadChecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using basethreadtest::eventually;

// A worker as the monitor's threads are written: locked start, Execute polls Terminated.
using Worker = basethreadtest::Worker<monitor::BaseThread>;

TEST(MonitorBaseThread, LockedStartRunsExecuteOnlyAfterResumeAndStopsPromptly)
{
    Worker worker;
    ASSERT_TRUE(worker.HasThread());
    // Gives a thread that did not wait for Resume the time to show up in runs.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.runs, 0);

    EXPECT_EQ(worker.Resume(), 0);
    EXPECT_EQ(worker.Resume(), 0);  // a second Resume changes nothing
    ASSERT_TRUE(eventually([&] { return worker.runs == 1; }));

    EXPECT_TRUE(worker.StopAndWait());
    EXPECT_TRUE(worker.Finished);
    EXPECT_EQ(worker.runs, 1);
}

TEST(MonitorBaseThread, ObjectNeverResumedRunsNoExecute)
{
    {
        // The scope ends at once, so the destructor alone has to deal with a thread still held at
        // its start.
        Worker destroyedOnly;
    }
    Worker stopped;
    EXPECT_TRUE(stopped.StopAndWait());
    EXPECT_TRUE(stopped.ThreadEnded());
    EXPECT_TRUE(stopped.Finished);
    EXPECT_EQ(stopped.runs, 0);
}

TEST(MonitorBaseThread, StopOfEndedThreadReturnsWithoutSleeping)
{
    basethreadtest::StopOfEndedThreadReturnsWithoutSleeping<monitor::BaseThread>();
}

TEST(MonitorBaseThread, StopThatTimesOutIsReportedAndTheObjectOutlivesItsThread)
{
    basethreadtest::StopThatTimesOutIsReportedAndTheObjectOutlivesItsThread<monitor::BaseThread>();
}

} // namespace
