// A window's remote action on simulated head stations: every device or the one chosen takes part and
// answers, a free slot gives an empty list and sends nothing.
#include "monitor/core/DataServerProtocol.h"
#include "monitor/core/HandlerSettings.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/core/tests/StatusTestSupport.h"
#include "monitor/forms/DeviceAction.h"
#include "tools/testsupport/WaitUntil.h"
#include "tools/headstation-sim/HttpDataServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace monitor;
using namespace monitor::forms;
using headstation::HttpDataServer;
using headstation::SimDeviceState;

// Reduces a response list to its device indexes in list order, so that one comparison covers both
// who answered and in which order. A result other than ResultOk fails the test but does not stop
// it.
std::vector<std::uint32_t> Devices(const ActionResponseList& list)
{
    std::vector<std::uint32_t> devices;
    for (const ActionResponseItem& item : list) {
        EXPECT_EQ(item.result, ResultOk) << "device " << item.deviceIndex;
        devices.push_back(item.deviceIndex);
    }
    return devices;
}

TEST(DeviceAction, RunsOnTheChosenDeviceOrOnAllAndNotOnAFreeSlot)
{
    // Declared before the handler and therefore destroyed after it: the simulated stations keep
    // answering until the handler is gone.
    std::vector<std::unique_ptr<HttpDataServer>> stations;
    HandlerSettings settings;
    settings.responseTimeoutMs = 300000; // the quick clock's wait passes take a moment each
    statustest::QuickClock clock;
    ZDHandler handler(&settings, HttpClientName, clock);
    for (int index = 0; index < 2; ++index) {
        stations.push_back(std::make_unique<HttpDataServer>());
        ASSERT_TRUE(stations.back()->Start());
        // Set before the device is added, so a later 0 can only come from a reset.
        stations.back()->UpdateState([](SimDeviceState& s) { s.statistics[0][0][3] = 1; });
        ZanDrolixConfigStruct config;
        config.address = "127.0.0.1";
        config.port = stations.back()->Port();
        config.userName = "admin";
        config.password = "secret";
        ASSERT_EQ(handler.AddDevice(config, false), index);
    }
    // Both stations must have been polled completely once before an action is sent to them.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return handler.GetCompletedCycles(0) >= 1 && handler.GetCompletedCycles(1) >= 1; }));
    // The "slaves lost" counter a reset of the indicators clears.
    const auto lost = [&](std::size_t station) { return stations[station]->State().statistics[0][0][3]; };

    // Only station 1 is addressed, so its counter drops to 0 while station 0 keeps its 1.
    EXPECT_EQ(Devices(RunDeviceAction(handler, 1, &ZDHandler::ClearProfibusWarnings, "<one>", "</one>", false)),
              std::vector<std::uint32_t>{1});
    EXPECT_EQ(lost(0), 1);
    EXPECT_EQ(lost(1), 0);

    // The two devices occupy slots 0 and 1, so 5 is free.
    EXPECT_TRUE(RunDeviceAction(handler, 5, &ZDHandler::ClearProfibusWarnings, "<free>", "</free>", false).empty());
    EXPECT_EQ(lost(0), 1);

    const ActionResponseList all =
        RunDeviceAction(handler, AllDevices, &ZDHandler::ClearProfibusWarnings, "<all>", "</all>", false);
    EXPECT_EQ(Devices(all), (std::vector<std::uint32_t>{0, 1}));
    // Station 0 is the telling one here, since station 1 was already cleared by the first action.
    EXPECT_EQ(lost(0), 0);
}

} // namespace
