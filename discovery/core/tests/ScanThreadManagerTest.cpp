/*
 * Drives ScanThreadManager with a scripted prober and a fake clock, checking which addresses it
 * reports as free and how it spaces requests. Workers may call the prober as soon as the manager
 * is constructed, so the script must be filled in before that. Tests wait for the workers in real
 * time but measure durations on the fake clock, so the pacing checks do not depend on machine
 * speed. Prober and clock are declared before the manager and so outlive it.
 */
#include "discovery/core/ScanThreadManager.h"

#include "discovery/core/LocalIpInfo.h"
#include "platform/net/Ipv4Text.h"
#include "tools/testsupport/FakeClock.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

using namespace discovery;

namespace {

// Answers for some addresses, from a given request on; counts every request.
class FakeProber : public AddressProber {
public:
    // address -> the request number (1-based) from which a host answers; 0 never.
    std::map<std::string, int> answerFrom;

    // Called from several workers, so counting and lookup happen under one lock. With a script
    // value of 2 the first request returns -1 and the second 0. A negative value makes every
    // request return -4, a failure other than plain silence.
    int Request(std::uint32_t address, std::array<std::uint8_t, 6>* hardwareAddress) override
    {
        std::lock_guard lock(mutex_);
        const std::string text = net::formatDottedQuad(address);
        const int request = ++requests_[text];
        const auto it = answerFrom.find(text);
        if (it != answerFrom.end() && it->second > 0 && request >= it->second) {
            hardwareAddress->fill(0x42);
            return 0;
        }
        return it != answerFrom.end() && it->second < 0 ? -4 : -1;
    }

    std::map<std::string, int> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> requests_;
};

// Gives up after about ten seconds of real time, so a stuck scan fails the test instead of hanging
// it.
bool WaitDone(const ScanThreadManager& manager)
{
    for (int i = 0; i < 2000 && !manager.IsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return manager.IsDone();
}

} // namespace

TEST(ScanThreadManager, ProbesEachAddressUpToThreeTimesAndKeepsTheSilentOnes)
{
    testsupport::FakeClock clock;
    FakeProber prober;
    prober.answerFrom = { { "10.0.0.251", 1 }, { "10.0.0.252", 2 }, { "10.0.0.253", 0 }, { "10.0.1.1", 3 },
        { "10.0.1.2", -1 } };
    const auto start = clock.now();
    // 10.0.0.250 .. 10.0.1.2 crosses .255 and .0, which are never probed.
    ScanThreadManager manager(*net::parseDottedQuad("10.0.0.250"), 9, kSearchScanThreads, &prober, clock);
    ASSERT_TRUE(WaitDone(manager));
    const auto elapsed = clock.now() - start;

    std::vector<std::string> free;
    EXPECT_EQ(manager.TakeResults(&free, true), 4);
    // Workers finish in no fixed order, so the list is sorted before comparing.
    std::sort(free.begin(), free.end());
    EXPECT_EQ(free, (std::vector<std::string> { "10.0.0.250", "10.0.0.253", "10.0.0.254", "10.0.1.2" }));
    // The first call took the results out, so a second one finds nothing.
    EXPECT_EQ(manager.TakeResults(&free, false), 0);

    // An answer ends the tries for that address, while -4 is retried just like silence. The counts
    // add up to 3 + 1 + 2 + 3 + 3 + 3 + 3 = 18.
    const std::map<std::string, int> expected = { { "10.0.0.250", 3 }, { "10.0.0.251", 1 }, { "10.0.0.252", 2 },
        { "10.0.0.253", 3 }, { "10.0.0.254", 3 }, { "10.0.1.1", 3 }, { "10.0.1.2", 3 } };
    EXPECT_EQ(prober.Requests(), expected);
    EXPECT_NEAR(manager.Progress(), 100.0, 1e-9);
    EXPECT_EQ(manager.ManagerState(), ScanThreadManager::kStateDone);

    // 18 requests, each more than 25 ms after the one before, whichever worker sent it.
    EXPECT_GT(elapsed, std::chrono::milliseconds(25 * 17));
}

TEST(ScanThreadManager, PacesRequestsAcrossWorkers)
{
    testsupport::FakeClock clock;
    FakeProber prober;
    // Every host answers at once, so no retry pause stretches the time: only the pacing does.
    for (int i = 1; i <= 40; ++i)
        prober.answerFrom["192.168.7." + std::to_string(i)] = 1;
    const auto start = clock.now();
    ScanThreadManager manager(*net::parseDottedQuad("192.168.7.1"), 40, kSearchScanThreads, &prober, clock);
    ASSERT_TRUE(WaitDone(manager));
    EXPECT_EQ(prober.Requests().size(), 40u);
    // Forty hosts with one request each leave 39 gaps, so more than 975 ms must pass on the fake
    // clock.
    EXPECT_GT(clock.now() - start, std::chrono::milliseconds(25 * 39));
    std::vector<std::string> free;
    EXPECT_EQ(manager.TakeResults(&free, false), 0);
}

TEST(ScanThreadManager, ArpSlotsAreMoreThanTheGapApart)
{
    testsupport::FakeClock clock;
    FakeProber prober;
    // An empty range is done at once with progress 0, not 100, and sends no request that would use
    // up the slot tested below.
    ScanThreadManager manager(0, 0, 1, &prober, clock);
    ASSERT_TRUE(WaitDone(manager));
    EXPECT_NEAR(manager.Progress(), 0.0, 1e-9);
    EXPECT_TRUE(manager.TryArpSlot(kArpGap));
    EXPECT_FALSE(manager.TryArpSlot(kArpGap));
    clock.advance(std::chrono::milliseconds(25));
    // Exactly 25 ms is still too early; 26 ms is enough. The refused tries must not restart the
    // gap, or the last step of 1 ms would not open a slot.
    EXPECT_FALSE(manager.TryArpSlot(kArpGap));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(manager.TryArpSlot(kArpGap));
}

TEST(ScanThreadManager, StoppingKeepsWhatWasFound)
{
    testsupport::FakeClock clock;
    FakeProber prober;
    std::vector<std::string> free;
    {
        // The range is far too large to finish while two results are collected, so leaving this
        // scope destroys the manager in the middle of its scan.
        ScanThreadManager manager(*net::parseDottedQuad("172.16.0.1"), 65534, 4, &prober, clock);
        for (int i = 0; i < 2000 && free.size() < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            manager.TakeResults(&free, true);
        }
        EXPECT_FALSE(manager.IsDone());
    }
    EXPECT_GE(free.size(), 2u);
}
