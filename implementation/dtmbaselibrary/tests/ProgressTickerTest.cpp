/*
 * Drives a progress ticker with a simulated clock and compares the exact list of ticks it sends. A
 * run sends its first tick at once, then one for each interval the clock moves, and ends with a
 * hidden 100 %. The ticks arrive on another thread, so the target stores them under a mutex and
 * the test waits for a given count before it moves the clock again. Start must come before a run,
 * and a second run is refused while one is going.
 */
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/ProgressTickerImpl.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Tick {
    std::string title;
    int percent;
    bool show;
    bool operator==(const Tick&) const = default;
};

// Lets the test library print readable ticks when two lists differ.
std::ostream& operator<<(std::ostream& out, const Tick& tick)
{
    return out << tick.title << ' ' << tick.percent << (tick.show ? "" : " hidden");
}

// The DTM base's side: records the ticks; the test waits for them in real time (bounded).
class Target : public IDTMNotification, public IProgressCompletion {
public:
    void SignalScanResponse(const _bstr_t&, const _bstr_t&) override {}
    void SignalError(const _bstr_t&) override {}
    void SignalFunctionChanged() override {}
    void SignalOnlineStateChanged(bool) override {}
    void SignalProgress(const _bstr_t& title, std::uint16_t percent, bool show) override
    {
        std::lock_guard guard(lock_);
        ticks_.push_back({title.toUtf8(), percent, show});
        changed_.notify_all();
    }
    // Stored as a tick with percent -1, so the lists also show where completion falls among the
    // real ticks.
    void OnProgressCompleted() override
    {
        std::lock_guard guard(lock_);
        ticks_.push_back({"completed", -1, false});
        changed_.notify_all();
    }
    // A failed ASSERT leaves only this helper, so the test goes on after a timeout and reports the
    // differing list as well.
    void waitFor(std::size_t count)
    {
        std::unique_lock guard(lock_);
        ASSERT_TRUE(changed_.wait_for(guard, std::chrono::seconds(10), [&] { return ticks_.size() >= count; }))
            << "only " << ticks_.size() << " ticks";
    }
    // Answers a copy made under the mutex, because the ticker may add more ticks while the caller
    // reads.
    std::vector<Tick> ticks()
    {
        std::lock_guard guard(lock_);
        return ticks_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Tick> ticks_;
};

// Moves simulated time one interval at a time, each time after the previous tick has arrived.
void advance(testsupport::FakeClock& clock, Target& target, std::chrono::milliseconds interval, int rounds)
{
    // The count is taken before the clock moves; taken afterwards, it could already include the
    // new tick and the wait would be for one too many.
    for (int i = 0; i < rounds; ++i) {
        const std::size_t seen = target.ticks().size();
        clock.advance(interval);
        target.waitFor(seen + 1);
    }
}

TEST(ProgressTicker, StepRunCyclesUntilStoppedAndEndsHidden)
{
    testsupport::FakeClock clock;
    Target target;
    CProgressTickerImpl ticker(clock);
    // The last argument is the show flag of the ticks sent during a run; the closing 100 % is
    // hidden even when it is true.
    ASSERT_TRUE(ticker.Start(&target, nullptr, true));
    EXPECT_EQ(ticker.GetState(), CProgressTicker::Idle);

    // The plain int 10 picks the overload with a percent step; an unsigned second argument, as in
    // the next test, picks the one with a duration.
    ASSERT_TRUE(ticker.RunProgress(20u, 10, _bstr_t("T")));
    EXPECT_FALSE(ticker.RunProgress(20u, 10, _bstr_t("other"))) << "a run is going";
    target.waitFor(1);
    // Twelve intervals give 10 to 100 in ten ticks, then the count starts again with 10 and 20.
    advance(clock, target, std::chrono::milliseconds(20), 12);
    EXPECT_EQ(ticker.WaitUntilStopped(false), CProgressTicker::Idle);

    std::vector<Tick> expected{{"T", 0, true}};
    for (int percent = 10; percent <= 100; percent += 10)
        expected.push_back({"T", percent, true});
    expected.push_back({"T", 10, true});
    expected.push_back({"T", 20, true});
    expected.push_back({"T", 100, false});
    EXPECT_EQ(target.ticks(), expected);
    ticker.Stop();
    EXPECT_EQ(ticker.GetState(), CProgressTicker::Stopped);
}

TEST(ProgressTicker, DurationRunReportsItsShareCompletesAndEndsHidden)
{
    testsupport::FakeClock clock;
    Target target;
    CProgressTickerImpl ticker(clock);
    ASSERT_TRUE(ticker.Start(&target, &target, true));
    // 500 ms out of 2000 ms is a quarter, so the ticks show 25, 50 and 75.
    ASSERT_TRUE(ticker.RunProgress(500u, 2000u, _bstr_t("D")));
    target.waitFor(1);
    // Only three rounds go through the helper, since the fourth interval sends two ticks.
    advance(clock, target, std::chrono::milliseconds(500), 3);
    // The last interval ends the duration: completion, then the hidden 100 %.
    clock.advance(std::chrono::milliseconds(500));
    // One tick at the start, three from the rounds, the completion and the hidden 100 % make six.
    target.waitFor(6);
    // The state may turn Idle only after the last tick has arrived, so it is polled.
    while (ticker.GetState() != CProgressTicker::Idle)
        std::this_thread::yield();

    EXPECT_EQ(target.ticks(), (std::vector<Tick>{{"D", 0, true},
                                                 {"D", 25, true},
                                                 {"D", 50, true},
                                                 {"D", 75, true},
                                                 {"completed", -1, false},
                                                 {"D", 100, false}}));
}

TEST(ProgressTicker, ARefusedDurationCallRetitlesTheRunningRun)
{
    testsupport::FakeClock clock;
    Target target;
    CProgressTickerImpl ticker(clock);
    ASSERT_TRUE(ticker.Start(&target, nullptr, true));
    ASSERT_TRUE(ticker.RunProgress(100u, 1000u, _bstr_t("old")));
    target.waitFor(1);
    // The call answers false and starts nothing, yet the running run takes over its title for the
    // next tick.
    EXPECT_FALSE(ticker.RunProgress(100u, 1000u, _bstr_t("new")));
    advance(clock, target, std::chrono::milliseconds(100), 1);
    // The simulated clock stands still here, so the run is ended at 10 % and does not go through
    // the rest of its duration.
    EXPECT_EQ(ticker.WaitUntilStopped(true), CProgressTicker::Idle);
    EXPECT_EQ(target.ticks(), (std::vector<Tick>{{"old", 0, true}, {"new", 10, true}, {"new", 100, false}}));
}

TEST(ProgressTicker, AStopWithoutARunDoesNotEndTheNextRun)
{
    testsupport::FakeClock clock;
    Target target;
    CProgressTickerImpl ticker(clock);
    ASSERT_TRUE(ticker.Start(&target, nullptr, false));
    // With no run going this returns at once, and the stop request must not stay behind and end
    // the run below.
    EXPECT_EQ(ticker.WaitUntilStopped(false), CProgressTicker::Idle);

    ASSERT_TRUE(ticker.RunProgress(50u, 100, _bstr_t("S")));
    target.waitFor(1);
    // The first tick, one for each of the two intervals and the closing one make four.
    advance(clock, target, std::chrono::milliseconds(50), 2);
    ticker.WaitUntilStopped(false);
    EXPECT_EQ(target.ticks(), (std::vector<Tick>{{"S", 0, false}, {"S", 100, false}, {"S", 100, false}, {"S", 100, false}}))
        << "with step 100 every interval sends 100";
}

TEST(ProgressTicker, RefusesRunsBeforeStartAndStepsOutsideOneToHundred)
{
    Target target;
    CProgressTickerImpl ticker;
    // Answers the id and text of the error, or 0 and an empty text when nothing was thrown. The
    // int parameter picks the step overload.
    auto errorOf = [&](int step) -> std::pair<int, std::string> {
        try {
            ticker.RunProgress(10u, step, _bstr_t("x"));
        } catch (const CBaseException& error) {
            return {error.GetErrorId(), error.GetMessage().toUtf8()};
        }
        return {0, ""};
    };
    // The step 10 is valid, so the error comes from the missing Start alone.
    EXPECT_EQ(errorOf(10).first, 528);
    EXPECT_THROW(ticker.RunProgress(10u, 100u, _bstr_t("x")), CBaseException);
    // Stop is accepted before any Start and also twice in a row.
    ticker.Stop();
    ticker.Stop();

    ASSERT_TRUE(ticker.Start(&target, nullptr, true));
    EXPECT_EQ(errorOf(101), (std::pair<int, std::string>{551, "dwPercentStep=101"}));
    EXPECT_EQ(errorOf(0), (std::pair<int, std::string>{551, "dwPercentStep=0"}));
    EXPECT_EQ(errorOf(-5), (std::pair<int, std::string>{551, "dwPercentStep=-5"}));
    // The unsigned value picks the duration overload, which refuses this length with false instead
    // of an exception.
    EXPECT_FALSE(ticker.RunProgress(10u, 0xFFFFFFFFu, _bstr_t("x")));
    EXPECT_EQ(ticker.GetState(), CProgressTicker::Idle);
    ticker.Stop();
    // None of the refused calls may have sent a tick.
    EXPECT_TRUE(target.ticks().empty());
}

} // namespace
