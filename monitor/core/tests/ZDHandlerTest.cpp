// The device handler with simulated head stations on loopback: global snapshot, remote actions,
// the table's limits and the refresh rule.
#include "monitor/core/DataServerProtocol.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/core/tests/StatusTestSupport.h"
#include "tools/testsupport/WaitUntil.h"
#include "platform/net/TcpListener.h"
#include "tools/headstation-sim/HttpDataServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace monitor;
using headstation::HttpDataServer;
using headstation::SimDeviceState;
using testsupport::waitUntil;

// Looks for the text anywhere within a single line; a text spread over two log lines would not be
// found.
bool logHas(const DebugLogClass& log, const std::string& text)
{
    return std::any_of(log.Lines().begin(), log.Lines().end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// A port on which nothing listens.
std::uint16_t closedPort()
{
    int error = 0;
    // Port 0 lets the system pick a free port. The listener is destroyed on return, and only its
    // number is handed out.
    net::TcpListener listener = net::TcpListener::listen("127.0.0.1", 0, 1, &error);
    return listener.port();
}

// Runs one handler against any number of simulated stations. A test creates stations, adds them as
// devices, waits until the polling threads have got far enough and only then starts an action or
// reads a snapshot.
class Handler : public testing::Test {
protected:
    void SetUp() override
    {
        // Wait passes of the remote actions take a moment each on the quick clock; a long time-out
        // gives the polling threads plenty of passes to answer in.
        settings.responseTimeoutMs = 300000;
        // The handler gets a pointer to the settings, so a test can still change a value after the
        // devices have been added.
        handler = std::make_unique<ZDHandler>(&settings, HttpClientName, clock);
    }

    // Ends the handler, and with it the polling threads, while the stations, the settings and the
    // clock they work with still exist.
    void TearDown() override { handler.reset(); }

    // Returns the slot index, which counts up from 0 in the order of adding. The default password
    // is the one the simulated station accepts for actions.
    int Add(std::uint16_t port, const char* password = "secret")
    {
        ZanDrolixConfigStruct config;
        config.address = "127.0.0.1";
        config.port = port;
        config.userName = "admin";
        config.password = password;
        return handler->AddDevice(config, false);
    }

    // Each station is held by its own pointer, so a reference returned earlier stays valid when
    // the vector grows for the next station.
    HttpDataServer& Station()
    {
        stations.push_back(std::make_unique<HttpDataServer>());
        EXPECT_TRUE(stations.back()->Start());
        return *stations.back();
    }

    // Collects the devices that are in the table at the time of the call, in slot order, so it
    // must follow the adding and entry n belongs to device n.
    ActionResponseList AllDevices()
    {
        ActionResponseList list;
        DebugLogClass log;
        handler->AddAllZanDrolixToActionResponse(list, log);
        return list;
    }

    std::vector<std::unique_ptr<HttpDataServer>> stations;
    HandlerSettings settings;
    statustest::QuickClock clock;
    std::unique_ptr<ZDHandler> handler;
};

TEST_F(Handler, RedInMaintenanceGreenAndUnreachableGiveTheGlobalSnapshot)
{
    HttpDataServer& red = Station();
    red.UpdateState([](SimDeviceState& s) {
        s.statistics[0][0][3] = 1; // slaves lost: red
        // One bit for each of the four networks: 1 + 2 + 4 + 8 = 15.
        s.maintenanceMask = 15;
    });
    HttpDataServer& green = Station();
    ASSERT_EQ(Add(red.Port()), 0);
    ASSERT_EQ(Add(green.Port()), 1);
    const std::uint16_t unreachablePort = closedPort();
    ASSERT_EQ(Add(unreachablePort), 2);

    // The third device needs two failures, since the warning checked below does not appear after
    // the first. The other two need a complete cycle, as their light is grey before that.
    ASSERT_TRUE(waitUntil([&] {
        return handler->GetCompletedCycles(0) >= 1 && handler->GetCompletedCycles(1) >= 1 &&
               handler->GetConnectFailures(2) >= 2;
    }));
    const DeviceSnapshot redDevice = handler->GetDeviceSnapshot(0, nullptr);
    EXPECT_EQ(redDevice.colour, LightRed);
    EXPECT_TRUE(redDevice.maintenance);
    EXPECT_TRUE(redDevice.connected);
    const DeviceSnapshot unreachable = handler->GetDeviceSnapshot(2, nullptr);
    EXPECT_FALSE(unreachable.connected);
    EXPECT_TRUE(unreachable.warnings); // "Unable to connect"
    EXPECT_EQ(unreachable.colour, LightGrey);

    // In maintenance the device's list holds only the maintenance warning.
    WarningList list;
    handler->GetDeviceSnapshot(0, &list);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Item(0).iconIndex, WarningIconMaintenance);

    const DeviceSnapshot global = handler->GetGlobalSnapshot();
    EXPECT_EQ(global.colour, LightGreen); // the red device is in maintenance
    EXPECT_TRUE(global.connected);
    EXPECT_TRUE(global.warnings);
    EXPECT_FALSE(global.maintenance); // one of the two connected devices

    // The unreachable device is not waited for and has no response; the others answer 200.
    ActionResponseList actions = AllDevices();
    ASSERT_EQ(actions.size(), 3u);
    DebugLogClass log;
    handler->ClearProfibusWarnings(actions, log);
    EXPECT_EQ(actions[0].result, ResultOk);
    EXPECT_EQ(actions[1].result, ResultOk);
    EXPECT_EQ(actions[2].result, ResultNoResponse);
    EXPECT_EQ(actions[2].url, "127.0.0.1 (port " + std::to_string(unreachablePort) + ")");
    EXPECT_TRUE(logHas(log, "<ZDHandler::ClearProfibusWarnings>"));
    EXPECT_TRUE(logHas(log, "Response from 0: 200."));
    EXPECT_TRUE(logHas(log, "Response from 1: 200."));
    // The log shows why the third device has no response: it was never asked, which differs from
    // being asked and staying silent.
    EXPECT_TRUE(logHas(log, "Request bit not set to execute command 1: device is not connected."));
    EXPECT_FALSE(logHas(log, "ERR:"));
    EXPECT_TRUE(logHas(log, "</ZDHandler::ClearProfibusWarnings>"));
    // The head station cleared its statistics, and the red device's measurements were emptied.
    EXPECT_EQ(red.State().statistics[0][0][3], 0);
    // Read without waiting, so the old measurements must be gone by the time the action returns
    // and not only after the next poll.
    EXPECT_EQ(handler->GetDeviceSnapshot(0, nullptr).colour, LightGreen);
}

TEST_F(Handler, MaintenanceModeOnAndOff)
{
    HttpDataServer& station = Station();
    ASSERT_EQ(Add(station.Port()), 0);
    ASSERT_TRUE(waitUntil([&] { return handler->GetCompletedCycles(0) >= 1; }));
    EXPECT_EQ(handler->GetMaintenanceState(0), 0);

    ActionResponseList actions = AllDevices();
    DebugLogClass log;
    handler->EnableMaintenanceMode(actions, log);
    EXPECT_EQ(actions[0].result, ResultOk);
    EXPECT_EQ(station.State().maintenanceMask, 15);
    // The polling thread goes on at once, so the action need not be the last request the station saw.
    const std::vector<headstation::SimRequest> requests = station.Requests();
    // Searches from the newest request backwards for one that starts with "action=", skipping the
    // status requests that came after it.
    const auto action = std::find_if(requests.rbegin(), requests.rend(), [](const headstation::SimRequest& r) {
        return r.query.rfind("action=", 0) == 0;
    });
    ASSERT_NE(action, requests.rend());
    EXPECT_EQ(action->query, "action=EnableMaintenanceMode:15&property=Maintenance-Enabled");
    // The poll step went back to the details, which bring the new state.
    ASSERT_TRUE(waitUntil([&] { return handler->GetMaintenanceState(0) == 1; }));
    EXPECT_TRUE(handler->GetGlobalSnapshot().maintenance);
    EXPECT_EQ(handler->GetRemoteActionStateText(0), "Finished: 4/200");

    // The list from the first action is used again; its entry for the device receives the new
    // result.
    handler->DisableMaintenanceMode(actions, log);
    EXPECT_EQ(actions[0].result, ResultOk);
    EXPECT_EQ(station.State().maintenanceMask, 0);
    ASSERT_TRUE(waitUntil([&] { return handler->GetMaintenanceState(0) == 0; }));
    // The actions travel over the connection that is already used for polling, so neither of them
    // may cause a second one.
    EXPECT_EQ(station.ConnectionsAccepted(), 1u);
}

// The handler asks for mask 15 and reads back 7, so one network has not followed. That is neither
// a success nor a missing answer, and it has a result of its own.
TEST_F(Handler, APartialMaintenanceAnswerIsInconsistentAndDropsTheConnection)
{
    HttpDataServer& station = Station();
    station.UpdateState([](SimDeviceState& s) {
        s.maintenanceReadBackOnly = true;
        s.maintenanceMaskApplied = 7; // only three networks follow
    });
    ASSERT_EQ(Add(station.Port()), 0);
    ASSERT_TRUE(waitUntil([&] { return handler->IsConnected(0); }));

    ActionResponseList actions = AllDevices();
    DebugLogClass log;
    handler->EnableMaintenanceMode(actions, log);
    EXPECT_EQ(actions[0].result, ResultInconsistent);
    EXPECT_EQ(ZDHandler::ActionResultText(actions[0].result), "Received data is inconsistent");
    // A second accepted connection shows that the first one was given up and that the polling
    // thread has connected again.
    ASSERT_TRUE(waitUntil([&] { return station.ConnectionsAccepted() >= 2; }));
}

TEST_F(Handler, AWrongPasswordIsReportedAndKeepsTheConnection)
{
    HttpDataServer& station = Station();
    ASSERT_EQ(Add(station.Port(), "not the password"), 0);
    // A complete cycle despite the wrong password: reading the status does not depend on it, only
    // the action does.
    ASSERT_TRUE(waitUntil([&] { return handler->GetCompletedCycles(0) >= 1; }));

    ActionResponseList actions = AllDevices();
    DebugLogClass log;
    handler->EnableMaintenanceMode(actions, log);
    EXPECT_EQ(actions[0].result, ResultForbidden);
    EXPECT_EQ(ZDHandler::ActionResultText(actions[0].result), "Configured password is incorrect");
    EXPECT_EQ(station.State().maintenanceMask, 0);
    // The count is taken after the refusal, so a higher one proves that polling goes on; the
    // single connection below proves that it did so without reconnecting.
    const std::uint32_t cycles = handler->GetCompletedCycles(0);
    ASSERT_TRUE(waitUntil([&] { return handler->GetCompletedCycles(0) > cycles; }));
    EXPECT_EQ(station.ConnectionsAccepted(), 1u);
}

// A password the login cookie cannot take stops only the actions that need the login: the status
// is polled without the cookie, and the device's system warnings say why.
TEST_F(Handler, APasswordTooLongForTheCookieIsPolledWithoutLoginAndWarned)
{
    HttpDataServer& station = Station();
    station.UpdateState([](SimDeviceState& s) { s.deviceName = "Long password"; });
    // 300 bytes, well over the 255 that the warning names as the limit.
    const std::string password(300, 'p');
    ASSERT_EQ(Add(station.Port(), password.c_str()), 0);
    ASSERT_TRUE(waitUntil([&] { return handler->GetCompletedCycles(0) >= 2; }));
    char name[64] = {};
    ASSERT_EQ(handler->GetDeviceName(0, name, sizeof name), 0);
    EXPECT_STREQ(name, "Long password");
    EXPECT_EQ(station.ConnectionsAccepted(), 1u);
    // Covers each request up to this point, which are those of the polling alone, because no
    // action has been started yet.
    for (const auto& request : station.Requests())
        EXPECT_FALSE(request.hadCookie) << request.query;

    WarningList warnings;
    ASSERT_EQ(handler->GetSystemWarnings(0, warnings), 1);
    EXPECT_EQ(warnings.Item(0).text,
              "The configured password is longer than 255 bytes: the ZanDrolix is polled without logging in.");
    EXPECT_TRUE(handler->GetDeviceSnapshot(0, nullptr).warnings);

    ActionResponseList actions = AllDevices();
    DebugLogClass log;
    handler->EnableMaintenanceMode(actions, log);
    // The same result as for a wrong password; the system warning is what tells the two apart.
    EXPECT_EQ(actions[0].result, ResultForbidden);
}

TEST_F(Handler, AResponseTimeoutBelowOnePassWaitsForNobody)
{
    HttpDataServer& station = Station();
    ASSERT_EQ(Add(station.Port()), 0);
    // The device has to be connected first, or the request bit would not be set and the missing
    // response would have another cause.
    ASSERT_TRUE(waitUntil([&] { return handler->IsConnected(0); }));

    // Changed after the device was added. With passes of 100 ms, a time-out of 50 ms leaves no
    // pass at all, so the command is handed over but its response is not waited for.
    settings.responseTimeoutMs = 50;
    ActionResponseList actions = AllDevices();
    DebugLogClass log;
    handler->ClearAllData(actions, log);
    EXPECT_EQ(actions[0].result, ResultNoResponse);
    EXPECT_TRUE(logHas(log, "Request bit set to execute command 2."));
    EXPECT_TRUE(logHas(log, "Wating for responses: 50 ms, at 100 ms interval."));
    EXPECT_FALSE(logHas(log, "ERR:"));
    // A number that is not one of the known results still gives a text, not an empty string.
    EXPECT_EQ(ZDHandler::ActionResultText(404), "Unknown error");
}

TEST(HandlerTable, The1001stDeviceIsRefusedAndAFreedSlotIsReused)
{
    // Devices without an address fail their first connect at once and then wait 5 s each.
    ZDHandler handler(nullptr, HttpClientName);
    ZanDrolixConfigStruct config;
    // Indices are handed out in ascending order while no slot has been freed, so device i gets
    // slot i until the table is full.
    for (int i = 0; i < DeviceTableSize; ++i)
        ASSERT_EQ(handler.AddDevice(config, false), i);
    EXPECT_EQ(handler.AddDevice(config, false), -1);
    EXPECT_EQ(handler.CountFreeSlots(), 0);
    EXPECT_EQ(handler.RemoveDevice(5), 5);
    // Removing an already empty slot is refused, so a repeated call does no harm to the table.
    EXPECT_EQ(handler.RemoveDevice(5), -1);
    EXPECT_EQ(handler.SlotState(5), 0);
    // Slot 5 is the only free one, so a further device can only go there.
    EXPECT_EQ(handler.AddDevice(config, false), 5);
    EXPECT_EQ(handler.SlotState(999), 1);
    // An index too high gives -1 and one below zero gives -2, while 0 and 1 stand for a free and a
    // used slot.
    EXPECT_EQ(handler.SlotState(1000), -1);
    EXPECT_EQ(handler.SlotState(-1), -2);
    char name[32] = "x";
    EXPECT_EQ(handler.GetDeviceName(1000, name, sizeof name), -1);
    EXPECT_EQ(handler.GetRemoteActionStateText(-1), "Error: Invalid handle");
    EXPECT_EQ(handler.GetMaintenanceState(1000), -1);
}

TEST(HandlerTable, FindsDevicesAndKeepsCountersOverAModification)
{
    ZDHandler handler(nullptr, HttpClientName);
    ZanDrolixConfigStruct config;
    config.address = "localhost";
    config.port = 1;
    ASSERT_EQ(handler.AddDevice(config, false), 0);
    config.port = 2;
    ASSERT_EQ(handler.AddDevice(config, false), 1);
    // Host names are compared without regard to case, and the port has to match as well: both
    // devices share the name, and only the port tells them apart.
    EXPECT_EQ(handler.FindDevice("LOCALHOST", 2), 1);
    EXPECT_EQ(handler.FindDevice("localhost", 3), -1);

    ASSERT_TRUE(waitUntil([&] { return handler.GetConnectFailures(1) >= 1; }));
    config.port = 3;
    EXPECT_EQ(handler.ModifyDevice(1, config), 1);
    // The failure counted before the change must still be there. At least 1 is asked for because
    // the thread goes on trying and may have added more.
    EXPECT_GE(handler.GetConnectFailures(1), 1u);
    EXPECT_EQ(handler.FindDevice("localhost", 3), 1);
    EXPECT_EQ(handler.ModifyDevice(7, config), -1);
}

TEST(HandlerRefresh, AThreadOlderThanTheIntervalIsRestartedNotOneExactlyAsOld)
{
    HandlerSettings settings;
    settings.refreshEnabled = true;
    settings.refreshIntervalMinutes = 10;
    statustest::QuickClock clock;
    ZDHandler handler(&settings, HttpClientName, clock);
    ASSERT_EQ(handler.AddDevice(ZanDrolixConfigStruct{}, false), 0);
    // Start times are in days, as the factor 86400 below shows, and come from the quick clock,
    // which stands still between the calls of advance.
    const double started = handler.GetThreadStartTime(0);

    // Exactly the 10 minutes of the interval: an age of 600 s is not yet older than the limit, so
    // the start time must not move.
    clock.advance(std::chrono::seconds(600));
    handler.Sweep();
    EXPECT_EQ(handler.GetThreadStartTime(0), started);

    clock.advance(std::chrono::seconds(1));
    handler.Sweep();
    // The restart happens 600 + 1 seconds after the first start. The small tolerance takes up the
    // rounding of a time kept as a fraction of days.
    EXPECT_NEAR((handler.GetThreadStartTime(0) - started) * 86400.0, 601.0, 0.01);
}

TEST(HandlerCounters, TheSweepCountsTheGlobalColour)
{
    HttpDataServer station;
    ASSERT_TRUE(station.Start());
    statustest::QuickClock clock;
    ZDHandler handler(nullptr, HttpClientName, clock);
    ZanDrolixConfigStruct config;
    config.address = "127.0.0.1";
    config.port = station.Port();
    ASSERT_EQ(handler.AddDevice(config, false), 0);
    // The light is grey before the first complete cycle, so the share of green is only looked at
    // once the device has turned green.
    ASSERT_TRUE(waitUntil([&] { return handler.GetGlobalSnapshot().colour == LightGreen; }));
    // Waits for the handler's own sweeps to do the counting; the test does not call Sweep itself.
    ASSERT_TRUE(waitUntil([&] {
        std::string share;
        handler.FormatCounterPercentage(LightGreen, share);
        return share == "100.0%";
    }));
    EXPECT_EQ(handler.ResetTimeCounters(), 0);
    std::string total;
    // Only checked for giving some text after the reset, as the total depends on how far the
    // sweeps have got.
    handler.FormatTotalTime(total);
    EXPECT_FALSE(total.empty());
}

} // namespace
