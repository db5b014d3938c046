// One device collector and its polling thread against a simulated head station on loopback.
#include "monitor/core/DataServerProtocol.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/ZDCollector.h"
#include "monitor/core/ZDThread.h"
#include "monitor/core/tests/StatusTestSupport.h"
#include "tools/testsupport/TempDir.h"
#include "tools/testsupport/WaitUntil.h"
#include "tools/headstation-sim/HttpDataServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace monitor;
using headstation::HttpDataServer;
using headstation::HttpFault;
using headstation::SimDeviceState;
using testsupport::waitUntil;

// Adapts getters that fill a caller's buffer to a std::string the assertions can compare. The
// buffer starts uninitialised, so a getter has to write its terminator even for an empty text; the
// 300 passed as capacity leaves room for the longest name used here, 254 characters.
std::string text(const std::function<void(char*, std::size_t)>& getter)
{
    char buffer[300];
    getter(buffer, sizeof buffer);
    return buffer;
}

// The collector is given a pointer to settings and a reference to dates, so TearDown ends it while
// the server, the settings and the clock still exist. Tests change settings and server state
// before Watch when the very first exchange must already see them.
class Polling : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        // Generous on purpose, so a slow machine does not turn an ordinary answer into a time-out.
        // Tests about time-outs set a smaller value before they call Watch.
        settings.responseTimeoutMs = 5000;
    }

    void TearDown() override { collector.reset(); }

    void Watch(const char* user = "admin", const char* password = "secret", const char* address = "127.0.0.1")
    {
        ZanDrolixConfigStruct config;
        config.address = address;
        config.port = server.Port();
        config.userName = user;
        config.password = password;
        // make_unique builds the new collector before the assignment destroys an old one, so a
        // test that watches repeatedly resets the pointer first; otherwise two threads would poll
        // the server for a moment.
        collector = std::make_unique<ZDCollector>(&settings, dates, config, HttpClientName, DefaultPollPauseMs, false);
    }

    // Waits until the thread has completed `more` cycles beyond the present count.
    bool CompleteCycles(std::uint32_t more)
    {
        // The target is relative to the count at the call, so a cycle already under way counts as
        // the first one. A test that needs a cycle begun after a change therefore asks for two.
        const std::uint32_t target = collector->GetCompletedCycles() + more;
        return waitUntil([&] { return collector->GetCompletedCycles() >= target; });
    }

    std::vector<std::string> Queries() const
    {
        std::vector<std::string> queries;
        for (const auto& request : server.Requests())
            queries.push_back(request.query);
        return queries;
    }

    HttpDataServer server;
    HandlerSettings settings;
    // Adds up the waits asked of it, which askedSleepMs() returns, so reconnect pauses can be
    // checked by amount instead of by elapsed time. It stands before dates, which is initialised
    // from it.
    statustest::QuickClock clock;
    OleDateClock dates{clock};
    std::unique_ptr<ZDCollector> collector;
};

TEST_F(Polling, OneCycleAsksEveryQueryInOrderAndStoresTheDetails)
{
    Watch();
    ASSERT_TRUE(CompleteCycles(1));

    std::vector<std::string> expected{
        "property=sysDeviceName+serial+swversion+macaddr+uptime+time+SerialNoPad+Maintenance-Enabled"
        "&setting=port-update"};
    // The statistic numbers have a gap: 3 is not asked. Each statistic is asked for all four
    // networks before the next one begins, so statistics:0:3 is followed by statistics:1:0.
    for (unsigned statistic : {0u, 1u, 2u, 4u})
        for (unsigned network = 0; network < 4; ++network)
            expected.push_back("data=statistics:" + std::to_string(statistic) + ":" + std::to_string(network));
    for (unsigned network = 0; network < 4; ++network)
        expected.push_back("data=livelist:" + std::to_string(network));
    for (unsigned slot = 0; slot < 10; ++slot)
        expected.push_back("data=bargraphData:" + std::to_string(slot) + "+bargraphlimit:" + std::to_string(slot));
    expected.push_back("data=ScopeSpecificData");
    expected.push_back("data=clusterstatus");
    // 1 details query, 4 x 4 statistics, 4 live lists, 10 slots and 2 closing queries make 33.
    ASSERT_EQ(expected.size(), 33u);

    const auto requests = server.Requests();
    // The thread goes on polling while the test reads, so there may be more requests than one
    // cycle holds; only the first 33 are compared.
    ASSERT_GE(requests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(requests[i].query, expected[i]) << "exchange " << i;
    // The cookie goes out once the details told the serial number.
    EXPECT_FALSE(requests[0].hadCookie);
    EXPECT_TRUE(requests[1].cookieValid);
    // All exchanges of the cycle share one connection.
    EXPECT_EQ(server.ConnectionsAccepted(), 1u);

    EXPECT_EQ(text([&](char* b, std::size_t n) { collector->GetDeviceName(b, n); }), "ZanDrolix head station");
    EXPECT_EQ(text([&](char* b, std::size_t n) { collector->GetSerialNumber(b, n); }), "HS-0001234");
    EXPECT_EQ(text([&](char* b, std::size_t n) { collector->GetSoftwareRevision(b, n); }), "V2.10");
    // The major number sits above the low 12 bits and the minor number below: V2.10 gives 0x2000 +
    // 0x0A = 0x200A.
    EXPECT_EQ(collector->GetSoftwareVersion(), 0x200A);
    EXPECT_EQ(collector->GetUpdatePort(), 26000);
    // The numeric serial number drops the prefix and the leading zeros: "HS-0001234" becomes 1234.
    EXPECT_EQ(collector->AddressRecord().serialNumber.load(), 1234u);
    EXPECT_EQ(collector->GetMaintenanceState(), 0);
    EXPECT_TRUE(collector->IsConnected());
    EXPECT_EQ(collector->GetFailedSteps(), 0u);
    EXPECT_EQ(text([&](char* b, std::size_t n) { collector->GetUrlTextWithUpdatePort(b, n); }),
              "127.0.0.1 (port " + std::to_string(server.Port()) + "/26000)");
}

TEST_F(Polling, MeasurementsOfTheSlotsReachTheKeeper)
{
    // The state is in place before Watch, so the first cycle already reads it and one completed
    // cycle is enough.
    server.UpdateState([](SimDeviceState& s) {
        s.slots[2].statusA = 0x80;
        s.slots[2].hasBargraph = true;
        s.slots[2].bargraphCount = 2;
        s.slots[2].stations = {{5, 450, 460, 440}, {200, 1, 1, 1}}; // 200 is no station address
        s.slots[2].bargraphLowerLimit = 400;
        s.slots[2].bargraphUpperLimit = -2; // sent as 65534 would be; limits are 16-bit
        // The fields are told apart by position: the second is the measurement kind (1), the
        // fourth and fifth are the idle limits (300 and 900) and the seventh is the lowest idle
        // value (510).
        s.slots[2].measurement = {"128", "1", "0", "300", "900", "0", "510", "0"};
    });
    Watch();
    ASSERT_TRUE(CompleteCycles(1));

    SlotRecord slot;
    ASSERT_EQ(collector->Keeper().GetSlotRecord(2, slot), 0);
    EXPECT_EQ(slot.statusA, 0x80);
    // The count stays at 2 although one of the two entries names no station, and the check for
    // failed steps at the end shows that such an entry does not fail the step.
    EXPECT_EQ(slot.bargraph.count, 2);
    EXPECT_EQ(slot.bargraph.levels[5], 450);
    EXPECT_EQ(slot.bargraph.upperChecked[5], 460);
    EXPECT_EQ(slot.bargraph.lowerChecked[5], 440);
    EXPECT_EQ(slot.bargraphLowerLimit, 400);
    EXPECT_EQ(slot.bargraphUpperLimit, -2);
    EXPECT_EQ(slot.measurementKind, 1);
    EXPECT_EQ(slot.dpIdleLowerLimit, 300u);
    EXPECT_EQ(slot.dpIdleUpperLimit, 900u);
    EXPECT_EQ(slot.dpIdleLowest, 510u);
    EXPECT_TRUE(collector->Keeper().HasBargraph(2));
    EXPECT_FALSE(collector->Keeper().HasBargraph(3));
    EXPECT_EQ(collector->GetFailedSteps(), 0u);
}

TEST_F(Polling, ColoursFollowTheLiveListAndStatistics)
{
    struct Case {
        const char* what;
        std::function<void(SimDeviceState&)> change;
        int colour;
    };
    // The indices of statistics are statistic, network and station, with networks counted from 0,
    // so [1][1][3] is station 3 on the network shown as 2. The two live-list cases differ only in
    // bit 0x40 (0x42 against 0x02), and that bit alone turns the light orange. The last case sets
    // a red and an orange cause together to show that red wins.
    const std::vector<Case> cases{
        {"nothing wrong", [](SimDeviceState&) {}, LightGreen},
        {"syncs on network 2", [](SimDeviceState& s) { s.statistics[1][1][3] = 2; }, LightOrange},
        {"repeats", [](SimDeviceState& s) { s.statistics[2][0][9] = 1; }, LightOrange},
        {"ext-diag bit in the live list", [](SimDeviceState& s) { s.livelists[3][7] = 0x42; }, LightOrange},
        {"a plain live-list entry", [](SimDeviceState& s) { s.livelists[0][7] = 0x02; }, LightGreen},
        {"slaves lost", [](SimDeviceState& s) { s.statistics[0][3][10] = 1; }, LightRed},
        {"illegals beside syncs", [](SimDeviceState& s) { s.statistics[4][0][1] = 5; s.statistics[1][0][1] = 5; },
         LightRed},
    };
    Watch();
    for (const Case& c : cases) {
        server.UpdateState([&](SimDeviceState& s) {
            // Wipes what the previous case left, so each colour comes from one change alone. Only
            // the values are emptied; the statistic numbers stay as keys.
            for (auto& statistic : s.statistics)
                statistic.second = {};
            s.livelists = {};
            c.change(s);
        });
        // The first cycle may have read some items before the change; the second starts after it
        // and sees the new state throughout.
        ASSERT_TRUE(CompleteCycles(2)) << c.what;
        EXPECT_EQ(collector->GetLightState(nullptr), c.colour) << c.what;
    }
}

TEST_F(Polling, AShortStatisticIsAFailedStepAndTheOtherNetworksAreStillAsked)
{
    // Builds 127 values, one short of the 128 a full statistic holds: the first "1" plus 126
    // rounds of the loop. Every value is nonzero, so had any been stored, the slaves-lost check
    // below would find a warning.
    std::string values = "1";
    for (int i = 1; i < 127; ++i)
        values += std::string(1, FieldSeparator) + "1";
    server.SetAnswerOverride("statistics:0:1", values);
    Watch();
    ASSERT_TRUE(CompleteCycles(1));

    // At least one, because a further cycle may already have met the same short answer.
    EXPECT_GE(collector->GetFailedSteps(), 1u);
    const auto queries = Queries();
    const auto at = std::find(queries.begin(), queries.end(), "data=statistics:0:1");
    ASSERT_NE(at, queries.end());
    ASSERT_LT(at + 2, queries.end());
    EXPECT_EQ(*(at + 1), "data=statistics:0:2");
    EXPECT_EQ(*(at + 2), "data=statistics:0:3");
    // Nothing of the short answer was stored, and the connection stays.
    EXPECT_EQ(collector->Keeper().StatisticWarnings(StatisticSlavesLost, nullptr, 3), 0);
    EXPECT_EQ(server.ConnectionsAccepted(), 1u);
}

TEST_F(Polling, AKilledHeadStationIsReconnectedWhenItComesBack)
{
    Watch();
    ASSERT_TRUE(CompleteCycles(1));
    // Kept before the stop, because the collector's configuration holds this port and the
    // restarted server must listen on the same one.
    const std::uint16_t port = server.Port();
    server.Stop();

    // The drop itself costs no connect failure; the attempts against the closed port do, and they
    // clear the cycle state.
    ASSERT_TRUE(waitUntil([&] { return collector->GetConnectFailures() >= 2 && !collector->IsConnected(); }));
    EXPECT_EQ(collector->GetCompletedCycles(), 0u);
    EXPECT_EQ(collector->GetFailedSteps(), 0u);
    EXPECT_EQ(collector->GetPollStep(), 0u);
    WarningList warnings;
    EXPECT_GE(collector->GetSystemWarnings(&warnings), 1);

    // Read before the restart: the thread may fail once more until the port is open again, so the
    // later comparison allows growth but no fall.
    const std::uint32_t failures = collector->GetConnectFailures();
    ASSERT_TRUE(server.Start("127.0.0.1", port));
    // The failed connects set the cycle count to 0, so a count of 1 here proves a full cycle over
    // the new connection.
    ASSERT_TRUE(waitUntil([&] { return collector->IsConnected() && collector->GetCompletedCycles() >= 1; }));
    EXPECT_GE(collector->GetConnectFailures(), failures); // never set back
    EXPECT_EQ(server.Requests().back().query.empty(), false);
}

TEST_F(Polling, AConnectionTheHeadStationClosesIsOpenedAgainWithoutAConnectFailure)
{
    Watch();
    ASSERT_TRUE(CompleteCycles(1));
    // Losing an open connection and failing to connect are counted apart: the server sees a second
    // connection, yet GetConnectFailures stays at 0.
    server.SetFault(HttpFault::CloseEarly, 1);
    ASSERT_TRUE(waitUntil([&] { return server.ConnectionsAccepted() >= 2; }));
    ASSERT_TRUE(CompleteCycles(1));
    EXPECT_EQ(collector->GetConnectFailures(), 0u);
    EXPECT_TRUE(collector->IsConnected());
}

std::vector<std::string> texts(const WarningList& list)
{
    std::vector<std::string> found;
    for (const WarningItem& item : list.Items())
        found.push_back(item.text);
    return found;
}

bool saysUnableToConnect(ZDCollector& collector)
{
    WarningList list;
    collector.GetSystemWarnings(&list);
    for (const std::string& warning : texts(list)) {
        // rfind with position 0 matches only at the start of the text, so whatever follows the
        // opening bracket does not matter.
        if (warning.rfind("Unable to connect to the device (", 0) == 0)
            return true;
    }
    return false;
}

// A head station whose application hangs while its TCP stack lives on accepts every connection: it
// must not stay green with its old values.
TEST_F(Polling, AStationThatStopsAnsweringIsShownNotAnsweringUntilItAnswersAgain)
{
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    const std::vector<Case> cases{
        {"silent", [&] { server.SetFault(HttpFault::Silent); }, [&] { server.SetFault(HttpFault::None); }},
        {"endless body", [&] { server.SetFault(HttpFault::Endless); }, [&] { server.SetFault(HttpFault::None); }},
        {"endless chunks",
         [&] {
             server.SetBodyEncoding(headstation::BodyEncoding::Chunked);
             server.SetFault(HttpFault::Endless);
         },
         [&] { server.SetFault(HttpFault::None); }},
        {"no header end", [&] { server.SetFault(HttpFault::Garbage); }, [&] { server.SetFault(HttpFault::None); }},
        {"trickled answers", [&] { server.SetSendPieceSize(1, std::chrono::milliseconds(100)); },
         [&] { server.SetSendPieceSize(0); }},
    };
    // Well below the fixture's 5000 ms, so each fault shows quickly. In the trickled case a byte
    // arrives every 100 ms, so the gap between bytes never reaches 300 ms; only a limit on the
    // whole answer can catch it.
    settings.responseTimeoutMs = 300;
    for (const Case& c : cases) {
        // The chunked case switches the encoding and its mendIt does not switch it back, so each
        // round sets it afresh.
        server.SetBodyEncoding(headstation::BodyEncoding::ContentLength);
        Watch();
        // A complete cycle and a green light come first, so that the grey light later shows that
        // old good values are no longer presented as current.
        ASSERT_TRUE(CompleteCycles(1)) << c.what;
        ASSERT_EQ(collector->GetLightState(nullptr), LightGreen) << c.what;
        const std::size_t acceptedBefore = server.ConnectionsAccepted();

        c.breakIt();
        ASSERT_TRUE(waitUntil([&] { return !collector->IsConnected() && saysUnableToConnect(*collector); }))
            << c.what;
        // The connection open at the fault reconnects at once; every later one that brings no
        // answer counts as an attempt.
        const std::uint32_t failures = collector->GetConnectFailures();
        EXPECT_GE(failures, 2u) << c.what;
        // With 2 failures, at most 4 new connections may have been accepted. A collector that kept
        // reconnecting without counting the unanswered attempts would exceed this bound.
        EXPECT_LE(server.ConnectionsAccepted() - acceptedBefore, failures + 2) << c.what;
        EXPECT_EQ(collector->GetLightState(nullptr), LightGrey) << c.what;
        const DeviceSnapshot snapshot = collector->GetSnapshot(nullptr);
        EXPECT_FALSE(snapshot.connected) << c.what;
        // This read is thrown away: "Connecting..." is sure to appear only from the second read
        // after the connection is lost.
        text([&](char* b, std::size_t n) { collector->GetDeviceName(b, n); });
        EXPECT_EQ(text([&](char* b, std::size_t n) { collector->GetDeviceName(b, n); }), "Connecting...") << c.what;

        c.mendIt();
        // Both conditions are needed: the connection may be up before the cycle that refreshes the
        // light and the name has finished.
        ASSERT_TRUE(waitUntil([&] { return collector->IsConnected() && collector->GetCompletedCycles() >= 1; }))
            << c.what;
        EXPECT_EQ(collector->GetLightState(nullptr), LightGreen) << c.what;
        EXPECT_FALSE(saysUnableToConnect(*collector)) << c.what;
        EXPECT_EQ(text([&](char* b, std::size_t n) { collector->GetDeviceName(b, n); }), "ZanDrolix head station")
            << c.what;
        // Ends this round's thread before the next Watch, so its connections are not mixed into
        // the next round's counts.
        collector.reset();
    }
}

TEST_F(Polling, ALateAnswerInALoopedStepIsNeverTakenForTheNextNetwork)
{
    // Network 1 (shown as network 2) has lost station 5; its statistic is answered after the time-out.
    server.UpdateState([](SimDeviceState& s) { s.statistics[0][1][5] = 1; });
    server.SetAnswerDelay("statistics:0:1", std::chrono::milliseconds(600));
    // The next network's answer takes a moment too, so the late one arrives on its own.
    server.SetAnswerDelay("statistics:0:2", std::chrono::milliseconds(150));
    // Splits the two delays: 600 ms is over the limit, so network 1 times out, while 150 ms is
    // under it, so network 2 is answered in time.
    settings.responseTimeoutMs = 300;
    Watch();
    const auto asksOfTheLateItem = [&] {
        const auto queries = Queries();
        return std::count(queries.begin(), queries.end(), "data=statistics:0:1");
    };
    // A third ask means that two earlier ones were given up, so a late answer had its chance to be
    // misread.
    ASSERT_TRUE(waitUntil([&] { return asksOfTheLateItem() >= 3; }));

    const auto networksWithLostSlaves = [&] {
        WarningList list;
        collector->Keeper().StatisticWarnings(StatisticSlavesLost, &list, WarningIconRed);
        return texts(list);
    };
    // Networks are shown counted from 1. If network 1's late answer were stored for the next one
    // asked, index 2, the lost station would appear "on network 3".
    for (const std::string& warning : networksWithLostSlaves())
        EXPECT_EQ(warning.find("on network 3"), std::string::npos) << warning;
    // Nothing more went out on a connection after a request that was not answered in time.
    const auto requests = server.Requests();
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < requests.size(); ++i) {
        if (requests[i].query == "data=statistics:0:1") {
            EXPECT_NE(requests[i + 1].connection, requests[i].connection) << "request " << i + 1;
        }
    }

    // Answered in time again, the station's statistics land where they belong.
    server.SetAnswerDelay("statistics:0:1", std::chrono::milliseconds(0));
    ASSERT_TRUE(waitUntil([&] { return collector->GetCompletedCycles() >= 1; }));
    ASSERT_TRUE(CompleteCycles(1));
    const auto warnings = networksWithLostSlaves();
    // One lost station on one network must give exactly one warning; a second would mean that the
    // value was also stored elsewhere.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("on network 2"), std::string::npos) << warnings[0];
}

TEST_F(Polling, AStationThatAcceptsAndNeverAnswersIsConnectedAtMostOncePerWait)
{
    server.SetFault(HttpFault::Silent);
    settings.responseTimeoutMs = 100;
    Watch();
    ASSERT_TRUE(waitUntil([&] { return server.ConnectionsAccepted() >= 4; }));
    // Read in this order: every connection after the first was preceded by a full wait.
    const std::size_t accepted = server.ConnectionsAccepted();
    // The thread keeps running between the two reads, but the waits only grow, so reading them
    // second can only help the bound: 4 accepted connections require at least 3 full waits.
    const std::int64_t waitedMs = clock.askedSleepMs();
    EXPECT_GE(waitedMs, static_cast<std::int64_t>(accepted - 1) * ReconnectWaitMs);
    EXPECT_FALSE(collector->IsConnected());
    // One less than the accepted connections, because the newest may still be inside its time-out
    // and not yet counted as failed.
    EXPECT_GE(collector->GetConnectFailures(), accepted - 1);
}

TEST_F(Polling, AFailingStationsLogsComeNoFasterThanItsAttemptsAndStayWithinTheirBound)
{
    testsupport::TempDir logs;
    DebugLogClass::SetLogFolder(logs.path());
    // The log folder and the bound are set on the class, not on this collector, so the old bound
    // is kept here and put back at the end for the tests that follow.
    const OperationLogBound bound = DebugLogClass::LogBound();
    settings.logToFile = true;
    settings.responseTimeoutMs = 100;
    server.SetFault(HttpFault::Silent);
    Watch();
    ASSERT_TRUE(waitUntil([&] { return server.ConnectionsAccepted() >= 4; }));
    // Read in this order: a connection's log is written after it was accepted.
    const std::size_t written = testsupport::fileNames(logs.path()).size();
    EXPECT_GE(written, 2u);
    EXPECT_LE(written, server.ConnectionsAccepted());

    // The bound is lowered to 3 files while the thread runs, and the wait below lets 4 more
    // connections come, more than the bound can hold, so older logs have to make way.
    DebugLogClass::SetLogBound({3, 1u << 20});
    const std::size_t accepted = server.ConnectionsAccepted();
    ASSERT_TRUE(waitUntil([&] { return server.ConnectionsAccepted() >= accepted + 4; }));
    // With the collector gone no log can be added while the files are counted, so the number can
    // be compared exactly.
    collector.reset();
    EXPECT_EQ(testsupport::fileNames(logs.path()).size(), 3u);

    DebugLogClass::SetLogBound(bound);
    DebugLogClass::SetLogFolder({});
}

TEST_F(Polling, DestroyingTheCollectorEndsAnExchangeThatWouldWaitLong)
{
    // 100 s, twice the 50 s allowed at the end, so waiting the exchange out cannot pass by luck.
    settings.responseTimeoutMs = 100000;
    Watch();
    ASSERT_TRUE(waitUntil([&] { return collector->IsConnected(); }));
    server.SetFault(HttpFault::Silent);
    // Counted after the fault is set, so the next request to arrive is one that gets no answer,
    // and the collector is destroyed while that exchange is pending.
    const std::size_t asked = server.Requests().size();
    ASSERT_TRUE(waitUntil([&] { return server.Requests().size() > asked; }));
    const auto start = std::chrono::steady_clock::now();
    collector.reset();
    // Far below the exchange's time-out: the exchange was cut short, not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50));
}

// A collector without an address: its thread fails its first connect at once and then waits 5 s of
// real time before the next, so the test has the collector to itself meanwhile.
class Collector : public testing::Test {
protected:
    void SetUp() override { Make(ZanDrolixConfigStruct{}); }

    void Make(const ZanDrolixConfigStruct& config)
    {
        // Without settings the collector falls back on its own defaults, such as the 5000 ms
        // response time-out checked below.
        collector = std::make_unique<ZDCollector>(nullptr, dates, config, HttpClientName, DefaultPollPauseMs, false);
        ASSERT_TRUE(waitUntil([&] { return collector->GetConnectFailures() == 1; }));
    }

    // The system clock, unlike the quick clock of Polling: the long pause after the first failure
    // keeps the thread from changing the state these tests set by hand.
    OleDateClock dates{win32::Clock::system()};
    std::unique_ptr<ZDCollector> collector;
};

// Reading the name has an effect of its own: nothing happens between the two reads, yet the second
// gives a different text.
TEST_F(Collector, ADeviceThatNeverConnectedShowsConnectingFromTheSecondRead)
{
    EXPECT_EQ(text([&](char* b, std::size_t n) { collector->GetDeviceName(b, n); }), "");
    EXPECT_EQ(text([&](char* b, std::size_t n) { collector->GetDeviceName(b, n); }), "Connecting...");
    EXPECT_EQ(collector->GetResponseTimeout(), 5000);
}

TEST_F(Collector, MatchesAddressesWithoutRegardToCase)
{
    ZanDrolixConfigStruct config;
    config.address = "LocalHost";
    config.port = 1;
    Make(config);
    EXPECT_EQ(collector->MatchAddress("localHOST", 1), 0);
    EXPECT_EQ(collector->MatchAddress("localhost", 2), -2);
    EXPECT_EQ(collector->MatchAddress("127.0.0.1", 1), -1);
    EXPECT_EQ(collector->MatchAddress(nullptr, 1), -1);
}

TEST_F(Collector, RemoteActionStatesAndResults)
{
    DebugLogClass log;

    EXPECT_EQ(collector->GetRemoteActionStateText(), "Not active");
    // Not connected: finished at once with "No response".
    collector->ExecuteRemoteCommand(CommandDisableMaintenanceMode, log);
    EXPECT_EQ(collector->GetRemoteActionStateText(), "Finished: 3/0");
    // The command was finished without being queued, so there is nothing left for the thread to
    // take.
    EXPECT_EQ(collector->TakeRemoteCommand(), 0u);

    // Connected: requested, then taken by the thread, then finished.
    collector->SetConnected(true);
    collector->ExecuteRemoteCommand(CommandClearProfibusWarnings, log);
    EXPECT_EQ(collector->GetRemoteActionStateText(), "Busy: 1/0");
    // 0 while the command is busy: no result has been reported yet.
    EXPECT_EQ(collector->CheckRemoteResult(log), 0u);

    const std::int32_t lost[128] = {1};
    struct Case {
        std::uint32_t command;
        std::uint32_t result;
        int returned;
        bool measurementsKept;
    };
    // Only result 200 clears the stored measurements. 403 is also accepted with 0 but keeps them,
    // while 1002 and 0 return -1 and keep them too. CheckRemoteResult hands back the code in every
    // case.
    for (const Case& c : {Case{CommandClearProfibusWarnings, 200, 0, false}, Case{CommandClearAllData, 403, 0, true},
                          Case{CommandClearAllData, 1002, -1, true}, Case{CommandClearAllData, 0, -1, true}}) {
        // Stored anew in each round, because the round with result 200 has cleared it.
        collector->Keeper().PutStatistic(0, StatisticSlavesLost, lost, 128);
        EXPECT_EQ(collector->SetRemoteResult(c.command, c.result), c.returned) << c.result;
        EXPECT_EQ(collector->Keeper().StatisticWarnings(StatisticSlavesLost, nullptr, 3) > 0, c.measurementsKept)
            << c.result;
        EXPECT_EQ(collector->CheckRemoteResult(log), c.result);
    }
    // The numbers are the same as while the command was busy, although the last results were
    // reported for CommandClearAllData.
    EXPECT_EQ(collector->GetRemoteActionStateText(), "Finished: 1/0");
}

TEST_F(Collector, CountersAndTextsKeepTheirLimits)
{
    // A name longer than its field is cut on a character boundary ("é" is two bytes).
    std::string name(254, 'a');
    name += "\xC3\xA9";
    collector->SetDeviceName(name.c_str());
    collector->SetConnected(true);
    EXPECT_EQ(text([&](char* b, std::size_t n) { collector->GetDeviceName(b, n); }), std::string(254, 'a'));
    collector->SetSoftwareRevision("V1.4");
    // 1 in the upper part and 4 in the lower give 0x1004. The null revision after it leaves this
    // version as it was.
    EXPECT_EQ(collector->GetSoftwareVersion(), 0x1004);
    collector->SetSoftwareRevision(nullptr);
    EXPECT_EQ(collector->GetSoftwareVersion(), 0x1004);
}

} // namespace
