/*
 * Drives the job handler through its public requests and checks which answers come back, in what
 * order and on what thread. In the fixture tests the test thread is the apartment of the caller
 * object, so a test sends a request, serves calls until the expected number of answers is logged,
 * and then reads the log. The scan tests have no caller object and wait for signals on the
 * notification instead. Where jobs must overlap, the handler's held event tells that a job is
 * waiting and its gate event lets it go on. A process-wide count of live jobs shows that dropped
 * jobs were also destroyed.
 */
#include "implementation/dtmbaselibrary/communication/tests/EchoJobHandler.h"
#include "implementation/dtmbaselibrary/communication/tests/AttributeOf.h"
#include "tools/fdtframe/CommunicationEvents.h"

#include "implementation/dtmbaselibrary/communication/IConnectionList.h"
#include "implementation/dtmbaselibrary/communication/JobScanBase.h"
#include "platform/com/Apartment.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using dtmtest::EchoJobHandler;

// These names are compared as text with the method names in the call log, so they must match its
// spelling exactly.
const char* const Connected = "IFdtCommunicationEvents::OnConnectResponse";
const char* const Answered = "IFdtCommunicationEvents::OnTransactionResponse";
const char* const Disconnected = "IFdtCommunicationEvents::OnDisconnectResponse";
const char* const Aborted = "IFdtCommunicationEvents::OnAbort";

using dtmtest::AttributeOf;

// The text passes through a C string, so it would end at an embedded null character.
_bstr_t u(const std::string& text)
{
    return _bstr_t(text.c_str());
}

// The test thread is the frame's apartment: it makes the requests, as the channel would, and
// serves the answers the send thread makes through the global interface table.
class JobHandlerBaseTest : public ::testing::Test {
protected:
    // The queues must run before the first request, since a handler with stopped queues refuses
    // its jobs. The job count is a global that outlives each fixture, so it starts from zero again
    // here.
    JobHandlerBaseTest()
    {
        caller = com::makeObject<fdtframe::CommunicationEvents>(log);
        handler.StartQueues();
        dtmtest::liveEchoJobs = 0;
    }

    // Sends one request and returns the handler's accept flag. The flag starts at 1, which is
    // neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a handler that leaves it unwritten fails
    // either comparison in the tests. An unknown kind leaves E_FAIL in place and fails the S_OK
    // check.
    VARIANT_BOOL request(const std::string& kind, const std::string& invokeId, const std::string& text)
    {
        VARIANT_BOOL result = 1;
        HRESULT hr = E_FAIL;
        if (kind == "connect")
            hr = handler.ConnectRequest(caller.get(), u(invokeId), u("protocol"), u(text), &result, 0);
        else if (kind == "transaction")
            hr = handler.TransactionRequest(u(invokeId), u(text), &result, 0);
        else if (kind == "disconnect")
            hr = handler.DisconnectRequest(u(invokeId), u(text), &result, 0);
        EXPECT_EQ(hr, S_OK);
        return result;
    }

    // Connects and answers the new communication reference.
    std::string connect(const std::string& invokeId)
    {
        // Waiting counts from the answers already logged: after two earlier connects it waits for
        // the third, instead of returning at once with the reference of an old one.
        const std::size_t before = log.callsOf(Connected).size();
        EXPECT_EQ(request("connect", invokeId, "<Connect/>"), VARIANT_TRUE);
        EXPECT_TRUE(log.serveUntil(Connected, before + 1));
        return AttributeOf(log.callsOf(Connected).back().arguments.at(1), "communicationReference");
    }

    // The extra text is pasted in as raw attributes, so it must be well formed itself. The tests
    // send the same text with disconnect requests too, because the request method called, not the
    // element name, picks the kind of job.
    static std::string transaction(const std::string& reference, const std::string& extra = {})
    {
        return "<FDT><TransactionRequest communicationReference=\"" + reference + "\" " + extra + "/></FDT>";
    }

    // The order of these members matters, as they are destroyed in reverse. The apartment is
    // entered before any COM object is made and left after the last one is gone, the log outlives
    // the caller built on it, and the status outlives the handler that was given its address.
    com::ApartmentScope apartment{COINIT_APARTMENTTHREADED};
    fdtframe::CallLog log;
    com::ComPtr<IFdtCommunicationEvents> caller;
    dtmtest::EchoStatus status;
    EchoJobHandler handler{&status};
};

// Takes one connection through its whole life and checks every call the caller received, not just
// the ones waited for.
TEST_F(JobHandlerBaseTest, ConnectThreeTransactionsAndDisconnectAnswerInOrderOnTheFrameThread)
{
    const std::string reference = connect("c1");
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(handler.GetConnectionList()->GetCount(), 1);

    // The three requests go out without waiting in between, so the order of their answers comes
    // from the handler's queues and not from the test.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(request("transaction", "t" + std::to_string(i), transaction(reference, "n=\"" + std::to_string(i) + "\"")), VARIANT_TRUE);
    ASSERT_TRUE(log.serveUntil(Answered, 3));
    EXPECT_EQ(request("disconnect", "d1", transaction(reference)), VARIANT_TRUE);
    ASSERT_TRUE(log.serveUntil(Disconnected, 1));

    const auto calls = log.calls();
    // Five calls in all: one connect, three transactions and one disconnect. The connect has index
    // 0, so transaction i is found at calls[i] and the disconnect at calls[4].
    ASSERT_EQ(calls.size(), 5u);
    // A call into an apartment-threaded object has to be carried over to its own thread; a direct
    // call from the send thread would show a different id here.
    for (const auto& call : calls)
        EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.method;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(calls[i].method, Answered);
        EXPECT_EQ(calls[i].arguments[0], "t" + std::to_string(i));
        EXPECT_EQ(AttributeOf(calls[i].arguments[1], "n"), std::to_string(i));
        // The connect job's property is seen by the later jobs of the connection.
        EXPECT_NE(calls[i].arguments[1].find("busAddress=7"), std::string::npos);
    }
    EXPECT_EQ(calls[4].arguments, (std::vector<std::string>{"d1", "<DisconnectResponse/>"}));
    EXPECT_EQ(handler.GetConnectionList()->GetCount(), 0);
    // The closed reference is refused at once.
    EXPECT_EQ(request("transaction", "t4", transaction(reference)), VARIANT_FALSE);
}

// Parks one transaction on the gate so that the jobs sent after it are still queued when their
// connection is aborted. The abort has to silence the running job as well as the queued ones of
// that connection, and leave the other connection's job alone.
TEST_F(JobHandlerBaseTest, AbortOfOneConnectionSendsOneNoticeAndPurgesItsQueuedJobs)
{
    const std::string first = connect("c1");
    const std::string second = connect("c2");
    EXPECT_EQ(request("transaction", "hold", transaction(first, "hold=\"1\"")), VARIANT_TRUE);
    // Once held is set, the first job is known to be running. Without this wait the abort could
    // find it still in the queue, and the case of a running job would not be tested.
    ASSERT_EQ(handler.held.wait(10000), win32::WAIT_OBJECT_0);
    EXPECT_EQ(request("transaction", "t2", transaction(first)), VARIANT_TRUE);
    EXPECT_EQ(request("transaction", "t3", transaction(first)), VARIANT_TRUE);
    EXPECT_EQ(request("transaction", "other", transaction(second)), VARIANT_TRUE);

    handler.AbortConnection(u(first));
    // The notice must already be in the log when AbortConnection returns, as nothing is served in
    // between.
    ASSERT_EQ(log.callsOf(Aborted).size(), 1u);
    EXPECT_EQ(log.callsOf(Aborted)[0].arguments[0], first);
    EXPECT_FALSE(handler.GetConnectionList()->Contains(u(first)));
    EXPECT_TRUE(handler.GetConnectionList()->Contains(u(second)));

    handler.gate.set();
    // A connect queued behind everything: once it is answered, every earlier job has run.
    connect("c3");
    // Four transactions were accepted and one answers. The job named hold lost its connection
    // while it was running, t2 and t3 were purged from the queue, and other belongs to the second
    // connection.
    const auto answers = log.callsOf(Answered);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].arguments[0], "other");
    EXPECT_EQ(log.callsOf(Aborted).size(), 1u);
    // A job can outlive its answer for a moment, so the count is read only after the queues have
    // stopped.
    handler.StopQueues();
    EXPECT_EQ(dtmtest::liveEchoJobs, 0);
}

// Covers both ways of closing everything: with a notice for each connection, and silently.
TEST_F(JobHandlerBaseTest, CloseAllConnectionsNotifiesEachInReferenceOrder)
{
    std::vector<std::string> references = {connect("c1"), connect("c2"), connect("c3")};
    // References are not handed out in sorted order, so the order of connecting cannot be used as
    // the expected order of the notices.
    std::sort(references.begin(), references.end());
    handler.CloseAllConnections(true);
    const auto aborts = log.callsOf(Aborted);
    ASSERT_EQ(aborts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(aborts[i].arguments[0], references[i]);
    EXPECT_EQ(handler.GetConnectionList()->GetCount(), 0);
    EXPECT_EQ(request("transaction", "t1", transaction(references[0])), VARIANT_FALSE);

    // The handler still accepts connections after closing all of them. The second close passes
    // false, so the new connection goes without a notice and the total stays at three.
    connect("c4");
    handler.CloseAllConnections(false);
    EXPECT_EQ(log.callsOf(Aborted).size(), 3u);
    EXPECT_EQ(handler.GetConnectionList()->GetCount(), 0);
}

TEST_F(JobHandlerBaseTest, AbortRequestClosesTheConnectionItNamesWithoutANotice)
{
    const std::string first = connect("c1");
    const std::string second = connect("c2");
    // An abort that names no connection is answered with S_OK and closes nothing, so both
    // connections are still listed.
    EXPECT_EQ(handler.Abort(u("<FDT><Abort/></FDT>"), 0), S_OK);
    EXPECT_EQ(handler.GetConnectionList()->GetCount(), 2);
    // The attribute carries a namespace prefix here, and the connection must be found all the
    // same.
    const std::string prefixed = "<FDT xmlns:fftypes=\"x-schema:FDTFFTypesSchema.xml\"><Abort fftypes:communicationReference=\"" +
                                 first + "\"/></FDT>";
    EXPECT_EQ(handler.Abort(u(prefixed), 0), S_OK);
    // Text that cannot be parsed is answered with S_OK too, and must leave the second connection
    // listed.
    EXPECT_EQ(handler.Abort(u("not xml"), 0), S_OK);
    EXPECT_FALSE(handler.GetConnectionList()->Contains(u(first)));
    EXPECT_TRUE(handler.GetConnectionList()->Contains(u(second)));
    EXPECT_TRUE(log.callsOf(Aborted).empty());
    // The queues run again after the abort.
    EXPECT_FALSE(connect("c3").empty());
}

// Separates two kinds of failure: a job that fails while it runs was accepted and reports through
// its normal response, while a request refused at initialisation returns VARIANT_FALSE.
TEST_F(JobHandlerBaseTest, FailuresAnswerCommunicationErrorDocuments)
{
    // The request is accepted because the failure happens only when the job runs. It then arrives
    // as the content of an ordinary connect response, and no connection is listed.
    EXPECT_EQ(request("connect", "c1", "<Connect fail=\"other\"/>"), VARIANT_TRUE);
    ASSERT_TRUE(log.serveUntil(Connected, 1));
    const std::string failed = log.callsOf(Connected)[0].arguments[1];
    EXPECT_NE(failed.find("CommunicationError"), std::string::npos) << failed;
    EXPECT_EQ(AttributeOf(failed, "communicationError"), "unknownError");
    // The tag comes from the status object given to the handler; EchoStatus::GetTag returns this
    // text.
    EXPECT_EQ(AttributeOf(failed, "tag"), "EchoTag");
    EXPECT_EQ(handler.GetConnectionList()->GetCount(), 0);

    const std::string reference = connect("c2");
    // With this failure the answer carries the job's own text in place of a CommunicationError
    // document, unlike the failed connect above and the failed disconnect below.
    EXPECT_EQ(request("transaction", "t1", transaction(reference, "fail=\"563\"")), VARIANT_TRUE);
    ASSERT_TRUE(log.serveUntil(Answered, 1));
    EXPECT_EQ(log.callsOf(Answered)[0].arguments[1], "<prepared/>");
    // Refused at initialisation: no listed connection (546), no invoke id (551).
    EXPECT_EQ(request("transaction", "t2", transaction("unknown")), VARIANT_FALSE);
    EXPECT_EQ(request("transaction", "", transaction(reference)), VARIANT_FALSE);
    EXPECT_EQ(request("disconnect", "d1", transaction(reference, "fail=\"other\"")), VARIANT_TRUE);
    ASSERT_TRUE(log.serveUntil(Disconnected, 1));
    EXPECT_EQ(AttributeOf(log.callsOf(Disconnected)[0].arguments[1], "communicationError"), "unknownError");
    // A failed disconnect keeps the connection.
    EXPECT_TRUE(handler.GetConnectionList()->Contains(u(reference)));
}

// The extended answer needs both a caller with the extended interface and a parent version that
// has been set; the test leaves out first the version and then the interface.
TEST_F(JobHandlerBaseTest, ExtendedCallersGetTheParentVersion)
{
    caller = com::makeObject<fdtframe::CommunicationEvents>(log, true);
    // The parent version still has its default value, so even this caller gets the plain answer,
    // which is the one connect() waits for.
    connect("plain");
    EXPECT_EQ(log.calls().size(), 1u);
    handler.parentVersion = SchemaVersion(1, 2, 1, 0);
    // The request is sent directly because connect() would wait for a plain answer, and this one
    // comes through the extended method.
    EXPECT_EQ(request("connect", "c2", "<Connect/>"), VARIANT_TRUE);
    ASSERT_TRUE(log.serveUntil("IFdtCommunicationEvents2::OnConnectResponse2", 1));
    const auto call = log.callsOf("IFdtCommunicationEvents2::OnConnectResponse2")[0];
    EXPECT_EQ(call.arguments[0], "c2");
    // The version takes argument 1, which moves the response text to argument 2; in the plain
    // answer the response is argument 1.
    for (const auto& [name, value] : {std::pair{"major", "1"}, {"minor", "2"}, {"release", "1"}, {"build", "0"}})
        EXPECT_EQ(AttributeOf(call.arguments[1], name), value) << call.arguments[1];
    EXPECT_EQ(AttributeOf(call.arguments[2], "communicationReference").size(), 36u);

    // A caller without the extended interface gets the plain answer whatever the version.
    caller = com::makeObject<fdtframe::CommunicationEvents>(log, false);
    connect("c3");
    // The two plain answers belong to the requests plain and c3. Request c2 added none, so it was
    // answered through the extended method alone.
    EXPECT_EQ(log.callsOf(Connected).size(), 2u);
}

// A request that leads to no job is still a successful call: it returns S_OK and says no through
// the result. A null result pointer gives E_POINTER, as there is nowhere to put the answer.
TEST_F(JobHandlerBaseTest, RequestsWithoutAJobAnswerFalse)
{
    CJobHandlerBase base(&status, true);
    base.StartQueues();
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(base.ConnectRequest(caller.get(), u("c"), u("p"), u("r"), nullptr, 0), E_POINTER);
    EXPECT_EQ(base.ConnectRequest(nullptr, u("c"), u("p"), u("r"), &result, 0), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // These three share the signature of id, request text, result and context, so one loop can
    // call them through a member pointer. The group below takes no request text and needs a loop
    // of its own.
    for (auto call : {&CJobHandlerBase::DisconnectRequest, &CJobHandlerBase::TransactionRequest,
                      &CJobHandlerBase::ChannelScanRequest}) {
        // Set to true before each call, so that the false seen afterwards must have been written
        // by that call.
        result = VARIANT_TRUE;
        EXPECT_EQ((base.*call)(u("i"), u("r"), &result, 0), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
    }
    for (auto call : {&CJobHandlerBase::_SequenceBegin, &CJobHandlerBase::_SequenceEnd,
                      &CJobHandlerBase::_SequenceStart, &CJobHandlerBase::ScanRequest, &CJobHandlerBase::CancelAction}) {
        result = VARIANT_TRUE;
        EXPECT_EQ((base.*call)(u("i"), &result, 0), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        EXPECT_EQ((base.*call)(u("i"), nullptr, 0), E_POINTER);
    }
    result = VARIANT_TRUE;
    EXPECT_EQ(base.ConnectRequest(caller.get(), u("c"), u("p"), u("r"), &result, 0), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);

    // A handler whose queues do not run refuses the job it made, and says so.
    dtmtest::EchoStatus otherStatus;
    // Unlike the plain base handler, an echo handler does make a connect job. Its queues were
    // never started, so the job has to be destroyed again, which the live count of zero shows.
    EchoJobHandler stopped(&otherStatus);
    EXPECT_EQ(stopped.ConnectRequest(caller.get(), u("c"), u("p"), u("<Connect/>"), &result, 0), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(dtmtest::liveEchoJobs, 0);
}

TEST(JobScanBaseTest, ScansReportThroughTheNotification)
{
    // Both objects are declared before the handler because it keeps their addresses: they are
    // destroyed after it, when its queues have stopped and no job can use them any more.
    dtmtest::EchoStatus status;
    dtmtest::EchoNotification notification;
    EchoJobHandler handler(&status, &notification);
    handler.StartQueues();
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(handler.ScanRequest(u("s1"), &result, 0), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(handler.ChannelScanRequest(u("s2"), u("<Scan fail=\"1\"/>"), &result, 0), S_OK);
    const std::string allAddresses = "<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:busCategory=\"036D1497\" "
                                     "scanMode=\"allAddresses\" fail=\"1\"/>";
    EXPECT_EQ(handler.ChannelScanRequest(u("s3"), u(allAddresses), &result, 0), S_OK);
    // The broken text is refused in the request itself, so no job runs for s4 and no signal
    // carries its id.
    EXPECT_EQ(handler.ChannelScanRequest(u("s4"), u("<broken"), &result, 0), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // Five signals are due: a scan answer each for s1, s2 and s3, and an error each for s2 and s3,
    // which were told to fail.
    ASSERT_TRUE(notification.WaitForSignals(5));
    // Errors are signalled on the worker thread, scan answers on the send thread: each in order.
    std::vector<std::string> scans, errors;
    for (const std::string& signal : notification.Signals())
        (signal.rfind("scan:", 0) == 0 ? scans : errors).push_back(signal);
    // A failed scan still answers its invoke id, so nobody waits for it in vain. The ordinary scan
    // s2 answers with an empty topology document, the allAddresses scan s3 with an empty text.
    EXPECT_EQ(scans, (std::vector<std::string>{
                         "scan:s1:<TopologyScan/>",
                         "scan:s2:<?xml version='1.0' ?><TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml'/>",
                         "scan:s3:"}));
    EXPECT_EQ(errors, (std::vector<std::string>(2, "error:Channel scan operation failed")));
    EXPECT_FALSE(CJobScanBase::CancelActiveScan(u("s3")));
}

// Cancels a scan while it waits on the gate and then lets it go on to its requested failure, which
// shows that a cancelled scan signals neither a result nor an error.
TEST(JobScanBaseTest, ACancelledScanAnswersNothing)
{
    dtmtest::EchoStatus status;
    dtmtest::EchoNotification notification;
    EchoJobHandler handler(&status, &notification);
    handler.StartQueues();
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(handler.ChannelScanRequest(u("s1"), u("<Scan hold=\"1\" fail=\"1\"/>"), &result, 0), S_OK);
    ASSERT_EQ(handler.held.wait(10000), win32::WAIT_OBJECT_0);
    // The id must be that of the active scan. Any other id answers false and leaves the scan
    // alone, which is why the cancel count below is 1 and not 2.
    EXPECT_EQ(handler.CancelAction(u("other"), &result, 0), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(handler.CancelAction(u("s1"), &result, 0), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(handler.scanCancels, 1) << "the scan's own Cancel is told";
    handler.gate.set();
    // This scan runs behind the cancelled one, so its answer shows that s1 is over. The signals
    // are compared after the queues have stopped, when no late one can follow.
    EXPECT_EQ(handler.ScanRequest(u("s2"), &result, 0), S_OK);
    ASSERT_TRUE(notification.WaitForSignals(1));
    handler.StopQueues();
    EXPECT_EQ(notification.Signals(), (std::vector<std::string>{"scan:s2:<TopologyScan/>"}));
    // The scans are gone, and so is the active scan.
    EXPECT_FALSE(CJobScanBase::CancelActiveScan(u("s2")));
    EXPECT_EQ(dtmtest::liveEchoJobs, 0);
}

// A scan whose Cancel uses a part of its own that its destructor frees first, and whose destructor
// then cancels by its own invoke id, as another thread may at that moment.
class ScanWithOwnState : public CJobScanBase {
public:
    ScanWithOwnState(IDTMNotification* notification, bool& cancelTakenWhileDestroyed, bool& cancelReachedFreedState)
        : CJobScanBase(nullptr, notification), cancelTakenWhileDestroyed_(cancelTakenWhileDestroyed),
          cancelReachedFreedState_(cancelReachedFreedState)
    {
    }
    // If the scan were still the active one at this point, the cancel call would find it. Virtual
    // calls still reach this class's Cancel while its own destructor runs, and would meet the part
    // freed one line earlier.
    ~ScanWithOwnState() override
    {
        cancels_.reset();
        cancelTakenWhileDestroyed_ = CJobScanBase::CancelActiveScan(u("held"));
    }
    // An empty cancels_ means the call came after the destructor had freed it. That is recorded
    // instead of dereferencing the null pointer, so the test fails on a flag and not by a crash.
    void Cancel() override
    {
        if (cancels_)
            ++*cancels_;
        else
            cancelReachedFreedState_ = true;
        CJobScanBase::Cancel();
    }

protected:
    // There is no work to do; the test needs this scan only as the active one.
    void DoExecute() override {}

private:
    std::unique_ptr<int> cancels_ = std::make_unique<int>(0);
    // References to locals of the test, as both results are read after the scan itself is gone.
    bool& cancelTakenWhileDestroyed_;
    bool& cancelReachedFreedState_;
};

// Runs the scan by hand, without a handler or queues, so that the moment of its destruction is
// known: it is the Release call below.
TEST(JobScanBaseTest, ACancelledScanLeavesTheActiveSlotBeforeItsDestructorsRun)
{
    dtmtest::EchoNotification notification;
    bool cancelTakenWhileDestroyed = false;
    bool cancelReachedFreedState = false;
    // The scan is owned through its reference count, so the test never deletes it.
    auto* scan = new ScanWithOwnState(&notification, cancelTakenWhileDestroyed, cancelReachedFreedState);
    scan->InitializeBase(u("held"), _bstr_t(), true);
    scan->Execute();
    // Cancelled, it stays the active scan until it goes.
    ASSERT_TRUE(CJobScanBase::CancelActiveScan(u("held")));
    EXPECT_TRUE(CJobScanBase::CancelActiveScan(u("held")));
    // This drops the last reference, so the destructor and its cancel attempt run inside this
    // call. Both flags are final once it returns.
    EXPECT_EQ(scan->Release(), 0);
    EXPECT_FALSE(cancelTakenWhileDestroyed);
    EXPECT_FALSE(cancelReachedFreedState);
    EXPECT_FALSE(CJobScanBase::CancelActiveScan(u("held")));
}

} // namespace
