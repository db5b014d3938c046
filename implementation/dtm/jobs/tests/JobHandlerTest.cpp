// The device job handler with its real worker queue, the real pipe adapter and a scripted fake
// driver serving the pipe: the factory's queue placement, the shutdown, the pipe command jobs' texts,
// the order of the driver's answers and a synchronous operation through the worker queue.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "implementation/dtm/jobs/JobHandler.h"
#include "implementation/dtm/jobs/WorkerJobBase.h"
#include "implementation/dtm/jobs/tests/FakeDeviceJobs.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

using namespace adaptertest;
using namespace jobstest;
using Lines = std::vector<std::string>;

namespace {

// Runs the handler across real threads: a test creates jobs or lets the fake driver send lines,
// the adapter's reader turns those lines into further jobs, and the worker thread runs them one
// after another. Results are seen from outside, as commands at the driver, log texts and journal
// entries, so most checks first wait or drain the queue. Tests that depend on queue order hold the
// worker while they fill the queue. The derived handler adds no behaviour; it makes
// CreateConnectJob callable from a test.
class ExposedJobHandler : public CJobHandler {
public:
    using CJobHandler::CJobHandler;
    using CJobHandler::CreateConnectJob;
};

// Adapter and handler need each other: the handler writes commands through the adapter, and the
// adapter reports answers to the handler. The fixture ties this circle in SetUp and undoes it in
// TearDown in a fixed order.
class JobHandlerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Built first because the handler's constructor takes its pointer; the way back is set
        // later through SetCallbacks.
        adapter = std::make_unique<CQVMAdapter>(&owner, 5000, 5000, 5000, 5000);
        handler = std::make_unique<ExposedJobHandler>(&status, &owner, adapter.get(), nullptr,
                                                      CJobHandler::TickCounts{}, timerClock);
        // The worker has to run and the callbacks have to be set before the pipe opens, since from
        // then on the driver's lines can arrive and become jobs.
        handler->StartQueues();
        adapter->SetCallbacks(handler.get(), &status);
        adapter->OpenPipe(1, 250);
        ASSERT_TRUE(adapter->IsPipeOpen());
        // Forgets what opening the pipe may have written, so the tests start from an empty command
        // list.
        driver.clearCommands();
    }
    void TearDown() override
    {
        // The reader calls the factory: it ends before the handler does.
        adapter->StopListening();
        // The handler holds a plain pointer to the adapter, and its worker may still use it, so
        // the adapter is destroyed after it.
        handler.reset();
        adapter.reset();
    }
    void OnWorker(std::function<void()> work, bool front = false)
    {
        // The RefPtr owns the creation reference until the push has succeeded; if the push throws,
        // it is released here.
        auto job = RefPtr<CallJob>::attach(new CallJob(handler.get(), std::move(work)));
        if (front)
            handler->PushJobToFront(job.get());
        else
            handler->PushJobToBack(job.get());
        job.detach(); // the job gives its creation reference back when it has run
    }
    // Holds the worker thread until Release.
    void HoldWorker()
    {
        // Set before the job is queued; otherwise the worker could find it false and leave the job
        // at once.
        held = true;
        std::atomic<bool> entered{false};
        // The wait runs inside a job, so the worker takes nothing else from the queue meanwhile.
        OnWorker([this, &entered] {
            entered = true;
            testsupport::waitUntil([this] { return !held; });
        });
        // Returning earlier would leave a gap in which the worker could still run another job
        // ahead of the holding one.
        ASSERT_TRUE(testsupport::waitUntil([&] { return entered.load(); }));
    }
    void Release() { held = false; }
    // Waits until every job queued before now has run.
    void Drain()
    {
        // The marker goes to the back and there is one worker, so when it has run, the jobs queued
        // earlier have run too.
        std::atomic<bool> ran{false};
        OnWorker([&] { ran = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return ran.load(); }));
    }
    bool JournalHas(const std::string& entry)
    {
        // Polls with a fresh copy each time, because the worker adds entries while the test thread
        // waits.
        return testsupport::waitUntil([&] {
            const Lines entries = journal.entries();
            return std::find(entries.begin(), entries.end(), entry) != entries.end();
        });
    }
    long Count(const std::string& text)
    {
        // Compares whole texts and does not wait. For a text the worker writes, the test has to
        // wait or drain first.
        const Lines texts = logger.texts();
        return std::count(texts.begin(), texts.end(), text);
    }

    AdapterLanguage language;
    LockedLogger logger;
    RecordingNotification owner;
    RecordingStatus status{7};
    FakeDriverPeer driver;
    // The handler's timer gets this clock in place of a real one, so a slow run does not bring
    // ticks of its own.
    testsupport::FakeClock timerClock;
    std::unique_ptr<CQVMAdapter> adapter;
    std::unique_ptr<ExposedJobHandler> handler;
    // Atomic because the test thread writes it while the worker polls it.
    std::atomic<bool> held{false};
    Journal journal;
};

} // namespace

// The call blocks the test thread while the worker writes the command and the reader brings the
// answer. The caller passes just ".TSlot.Val"; "BusPrm" is put in front on the way, and the value
// comes back with its quotes.
TEST_F(JobHandlerTest, SynchronousOperationThroughTheWorkerQueue)
{
    driver.setScript("GetPrm BusPrm.TSlot.Val", {"#GetPrm ok,BusPrm.TSlot.Val,\"300\""});
    _bstr_t value;
    EXPECT_TRUE(adapter->PerformGetPrm(".TSlot.Val", value));
    EXPECT_EQ(value, _bstr_t("\"300\""));
    EXPECT_EQ(driver.commands(), Lines({"GetPrm BusPrm.TSlot.Val"}));
    EXPECT_GE(Count("JobGetPrmBusPrm is created."), 1);
    EXPECT_GE(Count("CJobHandler::ExecuteJob - End"), 1);
}

TEST_F(JobHandlerTest, FrontPushesRunLastInFirstOutAheadOfBackPushes)
{
    // Without this the worker could take CheckBusPrms before the front pushes arrive, and the
    // order would depend on timing.
    HoldWorker();
    handler->CreateJobCheckBusParams();        // back
    handler->CreateJobGetQvmVersion();         // front
    handler->CreateJobAutoDetectBusPrms();     // back
    handler->CreateJobGetInterfaceList();      // front
    handler->CreateJobShowForm("Advanced live list"); // front
    Release();
    ASSERT_TRUE(driver.waitForCommands(5));
    // The three front pushes come out in reverse, the last one first; then the two back pushes
    // follow in the order they were made.
    EXPECT_EQ(driver.commands(), Lines({"Show \"Advanced live list\"", "GetInterfaceList", "GetQVMVersion",
                                        "CheckBusPrms", "AutoDetectBusPrms"}));
}

TEST_F(JobHandlerTest, PipeCommandJobsWriteTheirCommands)
{
    // The arguments are not always written as given: ".TSlot" becomes "BusPrm.TSlot.Val" when set,
    // write data gets "0x" in front, and mode 1 of ScanSlave becomes "Advanced". The literal 3u
    // and the explicit _bstr_t select the two overloads for scan results, by index as "[3]" or by
    // name.
    const std::vector<std::pair<std::function<void(CJobHandler&)>, std::string>> table = {
        {[](CJobHandler& h) { h.CreateJobC2Initiate(7, 12, ""); }, "C2Initiate 7,12"},
        {[](CJobHandler& h) { h.CreateJobGetPrmScanResults(5, 3u); }, "GetPrm ScanResults.5.[3]"},
        {[](CJobHandler& h) { h.CreateJobGetPrmScanResults(5, _bstr_t("IdentNr")); }, "GetPrm ScanResults.5.IdentNr"},
        {[](CJobHandler& h) { h.CreateJobGetPrmDefBusPrm(1500000, ".TSlot"); }, "GetPrm DefBusPrm.1500000.TSlot"},
        {[](CJobHandler& h) { h.CreateJobSetPrmBusPrm(".TSlot", "300"); }, "SetPrm BusPrm.TSlot.Val,300"},
        {[](CJobHandler& h) { h.CreateJobSetInterface("ETH1"); }, "SetInterface \"ETH1\""},
        {[](CJobHandler& h) { h.CreateJobC2ReadRequest(3, 1, 47, 254); }, "C2ReadReq 3,1,47,254"},
        {[](CJobHandler& h) { h.CreateJobC2WriteRequest(3, 1, 47, 3, "0A0B0C"); }, "C2WriteReq 3,1,47,3,0x0A0B0C"},
        {[](CJobHandler& h) { h.CreateJobC2Abort(3, 0, 0); }, "C2Abort 3,0,0"},
        {[](CJobHandler& h) { h.CreateJobGetLiveList(); }, "GetLiveList"},
        {[](CJobHandler& h) { h.CreateJobScanSlave(5, 1); }, "ScanSlave 5,\"Advanced\""},
        {[](CJobHandler& h) { h.CreateJobSetSlaveAddress(3, 4, 1); }, "SetSlaveAddress 3,4,1"},
        {[](CJobHandler& h) { h.CreateJobConnect(); }, "Connect"},
        {[](CJobHandler& h) { h.CreateJobDisconnect(); }, "Disconnect"},
    };
    for (const auto& [call, command] : table) {
        SCOPED_TRACE(command);
        // Cleared per row, because front() below must be this row's command and not an earlier
        // one.
        driver.clearCommands();
        call(*handler);
        ASSERT_TRUE(driver.waitForCommands(1));
        EXPECT_EQ(driver.commands().front(), command);
    }
    // A command reaches the driver before its job is deleted, so the "Deleted" texts are certain
    // only after the queue has run empty.
    Drain();
    for (const char* line : {"Created CJobC2ReadReq", "Initialize - Begin", "Execute - Begin", "Deleted CJobC2ReadReq",
                             "Created CJobC2WriteReq", "Deleted CJobC2WriteReq"})
        EXPECT_EQ(Count(line), 1) << line;
}

// The refused write puts nothing on the pipe, so the live list is the first command to arrive.
// That it arrives at all shows the worker has survived the failure.
TEST_F(JobHandlerTest, ACommandJobWhoseSenderFailsIsStillReleased)
{
    handler->CreateJobC2WriteRequest(3, 1, 47, 2, "0A,1"); // not hexadecimal: the sender refuses
    handler->CreateJobGetLiveList();
    ASSERT_TRUE(driver.waitForCommands(1));
    EXPECT_EQ(driver.commands(), Lines({"GetLiveList"}));
    Drain();
    EXPECT_EQ(Count("Deleted CJobC2WriteReq"), 1);
}

// After Shutdown the C2 jobs and the abort are no longer created, while bus parameter, interface
// and scan jobs still are. The flag stays set until ResetShutdownFlag.
TEST_F(JobHandlerTest, AfterShutdownTheDpV1TrafficIsNotCreated)
{
    handler->Shutdown();
    // A second call must do nothing more; the count of one "Shutdown JobCollector." below checks
    // this.
    handler->Shutdown();
    struct Row {
        std::function<void(CJobHandler&)> call;
        const char* trace;
        bool created;
    };
    const std::vector<Row> rows = {
        {[](CJobHandler& h) { h.CreateJobGetQvmVersion(); }, "JobGetQvmVersion is created.", true},
        {[](CJobHandler& h) { h.CreateJobGetInterfaceList(); }, "JobGetInterfaceList is created.", true},
        {[](CJobHandler& h) { h.CreateJobSetInterface("ETH1"); }, "JobSetInterface is created.", true},
        {[](CJobHandler& h) { h.CreateJobGetPrmBusPrm(".TSlot.Val"); }, "JobGetPrmBusPrm is created.", true},
        {[](CJobHandler& h) { h.CreateJobGetPrmChkBusPrm(".TSlot.Val"); }, "JobGetPrmChkBusPrm is created.", true},
        {[](CJobHandler& h) { h.CreateJobGetPrmDefBusPrm(1500000, ".TSlot"); }, "JobGetPrmDefBusPrm is created.", true},
        {[](CJobHandler& h) { h.CreateJobGetPrmScanResults(5, 3u); }, "JobGetPrmScanResults is created.", true},
        {[](CJobHandler& h) { h.CreateJobSetPrmBusPrm(".TSlot", "300"); }, "JobSetPrmBusPrm is created.", true},
        {[](CJobHandler& h) { h.CreateJobSetPrmChkBusPrm(".TSlot", "300"); }, "JobSetPrmChkBusPrm is created.", true},
        {[](CJobHandler& h) { h.CreateJobCheckBusParams(); }, "JobCheckBusParams is created.", true},
        {[](CJobHandler& h) { h.CreateJobAutoDetectBusPrms(); }, "JobAutoDetectBusPrms is created.", true},
        {[](CJobHandler& h) { h.CreateJobAbortAutoDetectBusPrms(); }, "JobAbortAutoDetectBusPrms is created.", true},
        {[](CJobHandler& h) { h.CreateJobShowForm("Advanced diag"); }, "JobShowForm is created.", true},
        {[](CJobHandler& h) { h.CreateJobConnect(); }, "JobConnect is created.", true},
        {[](CJobHandler& h) { h.CreateJobDisconnect(); }, "JobDisconnect is created.", true},
        {[](CJobHandler& h) { h.CreateJobC2Initiate(0, 5, ""); }, "JobInitialize is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2InitiateCref(true, 0, 3); }, "JobC2InitiateCref is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2InitiatePlus(3); }, "JobC2InitiatePlus is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2InitiateMinus(3); }, "JobC2InitiateMinus is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2ReadRequest(3, 1, 47, 254); }, "JobC2ReadRequest is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2ReadReqPlus(3, 1, 47, 2, "0A0B"); }, "JobC2ReadReqPlus is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2ReadReqMinus(3); }, "JobC2ReadReqMinus is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2WriteRequest(3, 1, 47, 1, "0A"); }, "JobC2WriteRequest is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2WriteReqPlus(3, 1, 47, 1); }, "JobC2WriteReqPlus is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2WriteReqMinus(3); }, "JobC2WriteReqMinus is created.", false},
        {[](CJobHandler& h) { h.CreateJobAbort("ref1"); }, "JobAbort is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2Abort(3, 0, 0); }, "JobC2Abort is created.", false},
        {[](CJobHandler& h) { h.CreateJobC2AbortResponse(5); },
         "JobC2AbortResponse is created for connection reference 5.", false},
        {[](CJobHandler& h) { h.CreateJobGetLiveList(); }, "JobGetLiveList is created.", true},
        {[](CJobHandler& h) { h.CreateJobGetLiveListResponse("0,5", true); }, "JobGetLiveListResponse is created.",
         true},
        {[](CJobHandler& h) { h.CreateJobScanSlave(5, 0); }, "JobScanSlave is created.", true},
        {[](CJobHandler& h) { h.CreateJobScanSlaveResponse(true, 5); }, "JobScanSlaveResponse is created.", true},
        {[](CJobHandler& h) { h.CreateJobSetSlaveAddress(3, 4, 0); }, "JobSetSlaveAddress is created.", true},
        {[](CJobHandler& h) { h.CreateJobGetPrmScanResultsResponse("Tag,x", true, 5); },
         "JobGetPrmScanResultsResponse is created.", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        row.call(*handler);
        // Needs no waiting: the trace is written during the create call, on this thread. Each row
        // has its own text, so 1 or 0 is exact.
        EXPECT_EQ(Count(row.trace), row.created ? 1 : 0);
    }
    Drain();
    EXPECT_EQ(Count("Shutdown JobCollector."), 1);

    // The timer does not start until communication is prepared again.
    handler->StartTimeoutTimer();
    EXPECT_EQ(Count("CTimeoutTickTimer::Start - Begin"), 0);
    handler->ResetShutdownFlag();
    handler->StartTimeoutTimer();
    EXPECT_EQ(Count("CTimeoutTickTimer::Start - Begin"), 1);
    handler->StopTimeoutTimer();
    // The same call as in the table, now accepted because the flag has been reset.
    handler->CreateJobC2ReadRequest(3, 1, 47, 254);
    EXPECT_EQ(Count("JobC2ReadRequest is created."), 1);
}

TEST_F(JobHandlerTest, TwoAnswersInOneBurstRunInTheirOrder)
{
    // An empty answer list keeps the fake driver silent, so the test can send both answers itself
    // at the chosen moment.
    driver.setScript("C2Initiate 0,5", {});
    FakeConnectJob connect(journal, "connect", "ref1", 5);
    // Filed on the worker, the thread that also handles the answers, so the collector is not used
    // from two threads at once.
    OnWorker([&] { connect.AddTo(handler->GetJobCollector()); });
    ASSERT_TRUE(driver.waitForCommands(1));
    EXPECT_EQ(driver.commands(), Lines({"C2Initiate 0,5"}));

    // Both answers wait in the queue before the worker takes the first.
    HoldWorker();
    driver.send("#C2InitiateCref ok,0,3");
    driver.send("#C2Initiate+ 3,1");
    // Waits for the second answer's job, which the reader creates, so both are queued before the
    // worker goes on.
    ASSERT_TRUE(testsupport::waitUntil([&] { return Count("JobC2InitiatePlus is created.") == 1; }));
    Release();
    // Answers must keep their arrival order. Were they run last in first out like front pushes,
    // the plus for reference 3 would come before the answer that introduces 3, and the connect
    // would not complete.
    ASSERT_TRUE(JournalHas("connect:ok"));
    EXPECT_EQ(connect.held, 0);

    // The connection carries a read to the driver and its answer back.
    driver.setScript("C2ReadReq 3,1,47,254", {"#C2ReadReq+ 3,1,47,2,0x0A0B"});
    FakeDataExchangeJob read(journal, "read", JobTypeRead, "ref1");
    OnWorker([&] { read.AddTo(handler->GetJobCollector()); });
    ASSERT_TRUE(JournalHas("read:ok(0x0A0B)"));
    // The journal entry can be visible before the job handling it has finished; the drain makes
    // sure the reference is back before it is counted.
    Drain();
    EXPECT_EQ(read.held, 0);
    EXPECT_FALSE(logger.has("Invalid connection reference received! | 3"));
}

// The protocol id is compared with regard to case, so a lower-case one is refused with an invalid
// request error. A null job throws at either end of the queue and does not reach the worker.
TEST_F(JobHandlerTest, WrongProtocolIdAndNullJobsAreRefused)
{
    try {
        handler->CreateConnectJob(nullptr, "invoke", "<FDT/>", "036d1499-387b-11d4-86e1-00e0987270b9", 0);
        // Reached only if nothing was thrown; without it, an accepted id would pass unnoticed.
        ADD_FAILURE() << "a lower-case protocol id was taken";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetDescription(), _bstr_t("Error_Invalid_Request"));
    }
    EXPECT_THROW(handler->PushJobToFront(nullptr), CBaseException);
    EXPECT_THROW(handler->PushJobToBack(nullptr), CBaseException);
}

// Does without the fixture because SetUp would start the queues. With no worker to run it, a tick
// job is not created, even after the timer has been started.
TEST(JobHandlerWithoutQueues, NoTickJobWhileTheWorkerDoesNotRun)
{
    LockedLogger logger;
    testsupport::FakeClock clock;
    RecordingStatus status{7};
    CJobHandler handler(&status, nullptr, nullptr, nullptr, CJobHandler::TickCounts{}, clock);
    EXPECT_FALSE(handler.IsWorkerThreadRunning());
    handler.StartTimeoutTimer();
    handler.CreateJobTimeoutTick();
    handler.StopTimeoutTimer();
    EXPECT_FALSE(logger.has("JobTimeoutTick is created."));
    // An empty TickCounts brings its own defaults; the one for scans is 24.
    EXPECT_EQ(handler.GetTickCounts().scan, 24);
}
