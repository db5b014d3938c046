// The handler's and collector's remote update operations, end to end: a simulated head station with
// its data server (polled by the monitor) and its XWKIP update side, restarted by the update.
#include "monitor/core/ZDHandler.h"
#include "monitor/core/tests/StatusTestSupport.h"
#include "tools/testsupport/WaitUntil.h"
#include "monitor/package/PackageWriter.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "tools/headstation-sim/FirmwareUpdateSide.h"
#include "tools/headstation-sim/HttpDataServer.h"
#include "tools/headstation-sim/XwkipServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace monitor;
using testsupport::waitUntil;

// Given to the update side and to the data server's state alike, so that the two simulated servers
// present themselves as one head station.
constexpr std::uint32_t kSerial = 4321;

// The buffer is not filled beforehand, so this relies on the handler writing a terminated text for
// every index asked, also for one that names no device, as the call with 999 shows. The numeric
// state goes out through the optional pointer.
std::string StateText(ZDHandler& handler, int index, int* state = nullptr)
{
    char buffer[128];
    const int result = handler.GetRemoteUpdateStateText(index, buffer, sizeof buffer);
    if (state)
        *state = result;
    return buffer;
}

TEST(RemoteUpdateOperations, AnUpdateThroughTheHandlerFinishesWhenTheStationComesBackWithTheNewVersion)
{
    headstation::XwkipServer::Options xwkipOptions;
    xwkipOptions.password = "secret";
    headstation::XwkipServer xwkip(xwkipOptions);
    ASSERT_TRUE(xwkip.start());
    headstation::FirmwareUpdateSide updateSide(xwkip, {kSerial, true});

    headstation::HttpDataServer http;
    http.UpdateState([&](headstation::SimDeviceState& state) {
        // The update port exists only once xwkip has started, so that server has to start before
        // this state is set.
        state.updatePort = xwkip.port();
        state.serialNumber = kSerial;
        state.softwareVersion = "V1.9";
    });
    ASSERT_TRUE(http.Start());
    // Kept because the restarted data server must come back on the port the device was configured
    // with.
    const std::uint16_t httpPort = http.Port();
    // Applying restarts the head station: its data server goes away until the test brings it back.
    updateSide.setApplyHandler([&](const headstation::AppliedUpdate&) { http.Stop(); });

    package::PackageContent content = package::PackageWriter::sample(0x8000 + 5000, 2, 3);
    // This is the version the station has to report after its restart: "V1.16" is read as 0x1010,
    // since 16 is 0x10.
    content.version = 0x1010;
    const std::vector<std::uint8_t> bytes = package::PackageWriter::package(content);
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    int code = -1;
    package::ZanDrolixPackage pkg(file, "update.pkg", &code, nullptr);
    ASSERT_EQ(code, 0);

    statustest::QuickClock clock;
    // The package, the clock and both servers are declared before the handler and so are destroyed
    // after it, when its threads no longer need them.
    ZDHandler handler(nullptr, "Ferrovane/1.0", clock);
    ZanDrolixConfigStruct config;
    config.address = "127.0.0.1";
    config.port = httpPort;
    config.userName = "admin";
    config.password = "secret";
    const int index = handler.AddDevice(config, false);
    ASSERT_GE(index, 0);
    // The update port and the old version must both have been polled before the update starts.
    // "V1.9" reads as 0x1009, which differs from the 0x1010 of the package.
    ASSERT_TRUE(waitUntil([&] { return handler.HasUpdatePort(index) && handler.GetSoftwareVersion(index) == 0x1009; }));

    // No update thread yet, and a free slot.
    int state = -1;
    EXPECT_EQ(StateText(handler, index, &state), "Not active");
    EXPECT_EQ(state, 0);
    EXPECT_EQ(handler.RequestRemoteUpdateStart(index), -1);
    // Stopping answers 0 for a valid device without an update, -1 for an index outside the table
    // and 1 when there was an update thread to end, as further down.
    EXPECT_EQ(handler.StopRemoteUpdate(index), 0);
    EXPECT_EQ(StateText(handler, 999, &state), "Error: Invalid handle");
    EXPECT_EQ(state, 1);
    EXPECT_EQ(handler.StartRemoteUpdate(999, &pkg, false), -1);
    EXPECT_EQ(handler.StopRemoteUpdate(-1), -1);
    EXPECT_EQ(handler.RequestRemoteUpdateStart(1000), -1);

    // Starting only brings the update thread to state 2, where it waits; the separate request
    // below lets it go on.
    ASSERT_EQ(handler.StartRemoteUpdate(index, &pkg, false), 0);
    EXPECT_EQ(StateText(handler, index, &state), "Waiting for user to start the update");
    EXPECT_EQ(state, 2);
    ASSERT_EQ(handler.RequestRemoteUpdateStart(index), 0);

    // Only the beginning of the text is compared, as rfind from position 0 matches nothing but a
    // prefix.
    ASSERT_TRUE(waitUntil([&] { return StateText(handler, index, &state).rfind("Waiting for update", 0) == 0; }))
        << StateText(handler, index);
    // The handler must have noticed the lost connection before the server returns, so that the new
    // version reaches it over a new connection.
    ASSERT_TRUE(waitUntil([&] { return !handler.IsConnected(index); }));
    http.UpdateState([](headstation::SimDeviceState& s) { s.softwareVersion = "V1.16"; });
    ASSERT_TRUE(http.Start("127.0.0.1", httpPort));

    ASSERT_TRUE(waitUntil([&] { return StateText(handler, index, &state) == "Finished successfully"; }))
        << StateText(handler, index);
    EXPECT_EQ(state, 10);
    const auto applied = updateSide.lastApply();
    ASSERT_TRUE(applied);
    EXPECT_TRUE(applied->accepted);
    EXPECT_EQ(applied->application.size(), pkg.GetApplicationLength());
    EXPECT_EQ(handler.GetSoftwareVersion(index), 0x1010);

    // A finished update still occupies its slot until it is stopped, hence the 1 and only then
    // "Not active".
    EXPECT_EQ(handler.StopRemoteUpdate(index), 1);
    EXPECT_EQ(StateText(handler, index), "Not active");
    // A device removed with its update thread takes the thread with it.
    ASSERT_EQ(handler.StartRemoteUpdate(index, &pkg, false), 0);
    EXPECT_EQ(handler.RemoveDevice(index), index);
}

} // namespace
