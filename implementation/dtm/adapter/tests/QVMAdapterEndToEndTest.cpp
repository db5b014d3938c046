// The whole road: adapter -> host stand-in QVM.exe -> the real driver Quandrix -> the simulated head
// station, on loopback, with this test's own pipe folder and registry store.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Win32Error.h"
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace adaptertest;

namespace {

constexpr const char* ServerName = "adaptere2e";
// The names the host and the driver derive from the server name.
constexpr const char* DriverPipeName = "QVM_TRACE_SERVER_adaptere2e";
constexpr const char* HostAnswerList = "\"adaptere2e\"";

bool Contains(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Whether a running process has `argument` on its command line.
bool ProcessWithArgumentRuns(std::string_view argument)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (line.find(argument) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST(QVMAdapterEndToEnd, ConnectsReadsTheLiveListAndARecordThroughHostAndDriver)
{
    headstation::XwkipServer station;
    ASSERT_TRUE(station.start());
    headstation::ProfibusMaster master(station);
    headstation::SimSlave slave;
    slave.records[{0, 1}] = {{0x0A, 0x0B}, false};
    master.addSlave(5, slave);

    testsupport::TempDir dir;
    ASSERT_TRUE(adaptertest::RegisterHostAndDriver(dir.path(), station.port(), ServerName, ZX_QVM_HOST_DIR,
                                                   ZX_QUANDRIX));

    AdapterLanguage language;
    LockedLogger logger;
    RecordingNotification owner;
    RecordingJobFactory factory;
    {
        // Time-outs long enough for the driver to come up on a loaded machine.
        CQVMAdapter adapter(&owner, 10000, 10000, 10000, 10000);
        factory.Attach(&adapter);
        adapter.SetCallbacks(&factory, nullptr);
        // The pipe is missing: the adapter starts the host, which starts the driver. Extra starts of
        // the host find the pipe served and end at once.
        adapter.OpenPipe(40, 250);
        ASSERT_TRUE(adapter.IsPipeOpen()) << "state " << adapter.GetPipeErrorState();
        EXPECT_EQ(adapter.GetStoredAnswer(CQVMAdapter::Answer::SetClientRole), "#SetClientRole ok,\"VozaDUD\"");

        _bstr_t list;
        adapter.PerformGetInterfaceList(list);
        EXPECT_EQ(list, HostAnswerList) << "answered by the host";
        _bstr_t value;
        EXPECT_TRUE(adapter.PerformGetPrm(".TSlot.Val", value));
        EXPECT_EQ(value, "\"300\"");

        EXPECT_TRUE(adapter.PerformConnect());
        factory.CreateJobGetLiveList();
        EXPECT_TRUE(testsupport::waitUntil([&] { return Contains(factory.calls(), "GetLiveListResponse(5,1)"); }));
        factory.CreateJobC2Initiate(0, 5, "");
        EXPECT_TRUE(testsupport::waitUntil([&] { return Contains(factory.calls(), "C2InitiatePlus(1)"); }));
        EXPECT_TRUE(Contains(factory.calls(), "C2InitiateCref(1,0,1)"));
        factory.CreateJobC2ReadRequest(1, 0, 1, 254);
        EXPECT_TRUE(testsupport::waitUntil([&] { return Contains(factory.calls(), "C2ReadReqPlus(1,0,1,2,0x0A0B)"); }));
        EXPECT_EQ(adapter.GetPipeErrorState(), 0);

        adapter.StopListening();
        adapter.ClosePipe();
    }
    // The host ends with its client, and the driver with the host's pipe.
    EXPECT_TRUE(testsupport::waitUntil([] { return !PipeServed("QVM_PB_DRV"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(testsupport::waitUntil([] { return !PipeServed(DriverPipeName); }, std::chrono::seconds(20)));
    // This test's driver is told by its configuration file, whose path is this test's own: drivers of
    // other runs of this test on the same machine have the same server name.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !ProcessWithArgumentRuns((dir / "Driver.cfg").string()); },
                          std::chrono::seconds(20)));
    EXPECT_TRUE(station.waitForConnections(0, std::chrono::milliseconds(20000)));
    EXPECT_TRUE(owner.errors().empty());
}
