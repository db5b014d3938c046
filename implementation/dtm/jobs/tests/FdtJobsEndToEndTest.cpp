// The FDT jobs on the whole road: the device job handler and the adapter -> host stand-in QVM.exe ->
// the real driver Quandrix -> the simulated head station, on loopback, with this test's own pipe
// folder and registry store. An FDT connect, a read of the simulator's bytes, a write the simulator
// keeps, a scan that lists the simulated slave, and the disconnect.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "implementation/dtm/jobs/JobScan.h"
#include "implementation/dtm/jobs/tests/FdtJobsTestSupport.h"
#include "platform/com/ComObject.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Win32Error.h"
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

using namespace fdtjobstest;
using dtmtest::AttributeOf;

// Sends one connection's life through the handler, the adapter, the host process, the driver and
// the simulated head station, and checks both the answers and what the simulator holds afterwards.
// The station and the registry entries must be ready before the adapter opens the pipe, and the
// handler's queues run before the first request. FDT answers arrive in the call log and are served
// on this thread, while the scan reports to the recording core. The reference from the connect
// answer is used by the read, the write and the disconnect. Teardown goes from the adapter's
// listening back to the station's connections.
TEST(FdtJobsEndToEnd, ConnectReadWriteScanAndDisconnectThroughHostDriverAndHeadStation)
{
    headstation::XwkipServer station;
    ASSERT_TRUE(station.start());
    headstation::ProfibusMaster master(station);
    headstation::SimSlave slave;
    slave.identNumber = 2093;
    // Keys are slot and index. The read below asks for slot 0, index 1 and expects these two
    // bytes; the write goes to slot 1, index 2, whose three zero bytes it replaces.
    slave.records[{0, 1}] = {{0x0A, 0x0B}, false};
    slave.records[{1, 2}] = {{0, 0, 0}, true};
    master.addSlave(5, slave);

    testsupport::TempDir dir;
    ASSERT_TRUE(adaptertest::RegisterHostAndDriver(dir.path(), station.port(), "fdtjobse2e", ZX_QVM_HOST_DIR,
                                                   ZX_QUANDRIX));

    // Declared before the caller object, so the caller is released while the apartment still
    // exists.
    com::ApartmentScope apartment{COINIT_APARTMENTTHREADED};
    adaptertest::AdapterLanguage language;
    adaptertest::LockedLogger logger;
    RecordingCore core;
    adaptertest::RecordingStatus status{7};
    fdtframe::CallLog log;
    com::ComPtr<IFdtCommunicationEvents> caller = com::makeObject<fdtframe::CommunicationEvents>(log);
    // Time-outs long enough for the driver and the head station on a loaded machine.
    CQVMAdapter adapter(&core, 10000, 10000, 10000, 10000);
    {
        // The handler lives in an inner block because it uses the adapter and must be destroyed
        // first.
        ExposedJobHandler handler(&status, &core, &adapter, nullptr, CJobHandler::TickCounts{50, 50, 50, 100});
        handler.StartQueues();
        // The callbacks are set before the pipe is opened, so nothing that arrives over it can
        // find the adapter without its receivers.
        adapter.SetCallbacks(&handler, &status);
        adapter.OpenPipe(40, 250);
        ASSERT_TRUE(adapter.IsPipeOpen()) << "state " << adapter.GetPipeErrorState();
        ASSERT_TRUE(adapter.PerformConnect());

        VARIANT_BOOL taken = VARIANT_FALSE;
        handler.ConnectRequest(caller.get(), _bstr_t("c1"), _bstr_t("036D1499-387B-11D4-86E1-00E0987270B9"),
                               _bstr_t::fromUtf8(ConnectRequest(5)), &taken, 0);
        ASSERT_EQ(taken, VARIANT_TRUE);
        // Being taken only means the request was accepted. The answer is delivered to this
        // apartment, so the thread has to serve calls while it waits; a plain sleep would hold the
        // answer up.
        ASSERT_TRUE(log.serveUntil(Connected, 1, std::chrono::seconds(20)));
        const std::string connected = log.callsOf(Connected).at(0).arguments.back();
        ASSERT_EQ(AttributeOf(connected, "errorCode"), "000000") << connected;
        const std::string reference = AttributeOf(connected, "communicationReference");

        handler.TransactionRequest(_bstr_t("r1"), _bstr_t::fromUtf8(ReadRequest(reference, 0, 1)), &taken, 0);
        ASSERT_EQ(taken, VARIANT_TRUE);
        ASSERT_TRUE(log.serveUntil(Answered, 1, std::chrono::seconds(20)));
        const std::string read = log.callsOf(Answered).at(0).arguments.back();
        EXPECT_EQ(AttributeOf(read, "errorCode"), "000000") << read;
        EXPECT_EQ(AttributeOf(read, "byteArray"), "0A0B") << read;

        handler.TransactionRequest(_bstr_t("w1"), _bstr_t::fromUtf8(WriteRequest(reference, 1, 2, "0C0D0E")), &taken, 0);
        ASSERT_EQ(taken, VARIANT_TRUE);
        ASSERT_TRUE(log.serveUntil(Answered, 2, std::chrono::seconds(20)));
        EXPECT_EQ(AttributeOf(log.callsOf(Answered).at(1).arguments.back(), "errorCode"), "000000");
        // Asks the simulator itself, since an errorCode of 000000 alone would not prove that the
        // bytes reached the slave.
        const auto written = master.record(5, 1, 2);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(written->data, (std::vector<std::uint8_t>{0x0C, 0x0D, 0x0E}));

        // attach takes over the reference the job is created with, without adding another; the
        // reset after queuing gives it back, and from then on the job lives by the references
        // others hold.
        auto scan = RefPtr<CJobScan>::attach(
            new CJobScan(&handler, &core, &adapter, &handler.GetJobCollector(), handler.GetTickCounts().scan));
        // Scans addresses 4 to 6 with a slave only at 5: the result has to list 5 with its
        // identNumber 2093 and must not list 4.
        scan->Initialize(_bstr_t("scan1"), _bstr_t(), 4, 6);
        ASSERT_TRUE(handler.EnqueueJob(scan.get()));
        scan.reset();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !core.scans().empty(); }, std::chrono::seconds(60)));
        const std::string result = core.scans().front();
        EXPECT_NE(result.find("<fdtprofidevice:ProfibusDevice busAddress=\"5\" fdt:deviceTypeId=\"2093\"/>"),
                  std::string::npos)
            << result;
        EXPECT_EQ(result.find("busAddress=\"4\""), std::string::npos) << result;
        EXPECT_EQ(core.progress().back(), "Scan finished|100|0");

        handler.DisconnectRequest(_bstr_t("d1"), _bstr_t::fromUtf8(DisconnectRequest(reference)), &taken, 0);
        ASSERT_EQ(taken, VARIANT_TRUE);
        ASSERT_TRUE(log.serveUntil(Disconnected, 1, std::chrono::seconds(20)));
        EXPECT_EQ(AttributeOf(log.callsOf(Disconnected).at(0).arguments.back(), "errorCode"), "000000");

        // Listening ends while the handler still exists, because the adapter was given a pointer
        // to it as callback and the handler is destroyed at the end of this block.
        adapter.StopListening();
    }
    adapter.ClosePipe();
    // The host ends with its client, so the next test's fake driver may serve the pipe again.
    EXPECT_TRUE(testsupport::waitUntil(
        [] {
            win32::MessagePipe probe;
            // ERROR_FILE_NOT_FOUND means that no process serves the pipe name any more, which is
            // how the end of the host shows from outside.
            return win32::MessagePipe::open("QVM_PB_DRV", probe, 0) == win32::ERROR_FILE_NOT_FOUND;
        },
        std::chrono::seconds(20)));
    // The driver's connections to the station must have closed as well: the count has to fall to 0
    // within 20 seconds.
    EXPECT_TRUE(station.waitForConnections(0, std::chrono::milliseconds(20000)));
}
