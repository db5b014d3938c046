// The channel's communication, scan and function-block interfaces: the state check, the hand-over
// to the job handler (end to end through the framework's job handler, and argument by argument),
// and the refusals that only leave a log entry.
#include "implementation/dtmbaselibrary/communication/tests/ChannelTestSupport.h"
#include "implementation/dtmbaselibrary/communication/tests/EchoJobHandler.h"
#include "implementation/dtmbaselibrary/communication/tests/AttributeOf.h"
#include "tools/fdtframe/CommunicationEvents.h"

#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/com/Apartment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace channeltest;

// The level-1 entries' descriptions and messages, "description|message".
std::vector<std::string> Errors(const dtmtest::RecordingLogger& logger)
{
    std::vector<std::string> errors;
    // Text and details are joined by a bar, so an entry without details ends in it, as in "Class
    // is not initialized|".
    for (const auto& entry : logger.entries)
        if (entry.level == 1)
            errors.push_back(_bstr_t(entry.text).toUtf8() + "|" + _bstr_t(entry.details).toUtf8());
    return errors;
}

TEST(ChannelCommunication, ConnectTransactionAndDisconnectRunEndToEndThroughTheJobHandler)
{
    // The test thread is the frame's apartment: it calls the channel and serves the answers.
    com::ApartmentScope apartment{COINIT_APARTMENTTHREADED};
    FixtureSchemas schemas;
    fdtframe::CallLog log;
    const com::ComPtr<IFdtCommunicationEvents> caller = com::makeObject<fdtframe::CommunicationEvents>(log);
    ChannelDtmBase base;
    dtmtest::EchoJobHandler handler(&base);
    handler.StartQueues();
    const MadeChannel made = MakeChannel(ChannelModeCommunication, &base, &handler, nullptr);
    SetUpAsDevice(made);
    const com::ComPtr<IFdtCommunication> communication = made.channel.as<IFdtCommunication>();
    ASSERT_TRUE(communication);

    // Set to the opposite of the expected answer before each request, so a call that leaves it
    // untouched fails the test.
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(communication->ConnectRequest(caller.get(), B("c1"), B(Dpv1Lower), B("<Connect/>"), &result), S_OK);
    ASSERT_EQ(result, VARIANT_TRUE);
    // The connect answer has to be served first, because the reference it carries is needed for
    // the next two requests.
    ASSERT_TRUE(log.serveUntil("IFdtCommunicationEvents::OnConnectResponse", 1));
    const auto connected = log.callsOf("IFdtCommunicationEvents::OnConnectResponse");
    EXPECT_EQ(connected[0].arguments[0], "c1");
    // AttributeOf gives an empty text when the attribute is missing; stopping here keeps an empty
    // reference out of the requests below.
    const std::string reference = dtmtest::AttributeOf(connected[0].arguments[1], "communicationReference");
    ASSERT_FALSE(reference.empty());

    const std::string request = "<FDT><TransactionRequest communicationReference=\"" + reference + "\"/></FDT>";
    result = VARIANT_FALSE;
    EXPECT_EQ(communication->TransactionRequest(B("t1"), B(request), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    result = VARIANT_FALSE;
    // Sent without waiting for the transaction's answer, so the order of the recorded calls shows
    // that the transaction is answered before the disconnect.
    EXPECT_EQ(communication->DisconnectRequest(B("d1"), B(request), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    ASSERT_TRUE(log.serveUntil("IFdtCommunicationEvents::OnDisconnectResponse", 1));

    const auto calls = log.calls();
    // Connect, transaction and disconnect give one answer each. The size is asserted before
    // calls[1] and calls[2] are read.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].method, "IFdtCommunicationEvents::OnTransactionResponse");
    EXPECT_EQ(calls[1].arguments[0], "t1");
    EXPECT_EQ(calls[2].arguments[0], "d1");
    // The answers have to arrive on the thread that made the requests, whichever thread did the
    // work.
    for (const auto& call : calls)
        EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.method;
    handler.StopQueues();
}

class ChannelRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 5 is the channel's argument. The expected texts of the hand-over test end in it, so
        // a request that drops or changes it is noticed.
        made = MakeChannel(ChannelModeCommunication, &base, &handler, &callback, 5);
        SetUpAsDevice(made);
    }

    template <class Interface>
    com::ComPtr<Interface> As()
    {
        return made.channel.as<Interface>();
    }

    FixtureSchemas schemas;
    ChannelDtmBase base;
    RecordingJobHandler handler;
    RecordingCallback callback;
    // Declared last and so destroyed first, while the base, handler and callback whose addresses
    // the channel was given still exist.
    MadeChannel made;
};

// Every request reaches the job handler with its arguments in order and the channel's argument.
TEST_F(ChannelRequests, EachRequestIsHandedOverWithItsArgumentsAndTheContext)
{
    const auto communication = As<IFdtCommunication>();
    const auto subTopology = As<IFdtChannelSubTopology>();
    const auto scan = As<IFdtChannelScan>();
    fdtframe::CallLog log;
    const com::ComPtr<IFdtCommunicationEvents> events = com::makeObject<fdtframe::CommunicationEvents>(log);
    // The call takes the result pointer as a parameter, so the same request can run once with a
    // valid pointer and once with null.
    struct Case {
        std::function<HRESULT(VARIANT_BOOL*)> call;
        std::string expected;
    };
    // The recorded names differ between the two scan interfaces, ScanRequest for the sub-topology
    // and ChannelScanRequest for the channel scan, so a mix-up of the two would show.
    const std::vector<Case> cases = {
        {[&](VARIANT_BOOL* r) { return communication->ConnectRequest(events.get(), B("i"), B(Dpv1Lower), B("<C/>"), r); },
         std::string("ConnectRequest(events,i,") + Dpv1Lower + ",<C/>,5)"},
        {[&](VARIANT_BOOL* r) { return communication->DisconnectRequest(B("i"), B("<D/>"), r); },
         "DisconnectRequest(i,<D/>,5)"},
        {[&](VARIANT_BOOL* r) { return communication->TransactionRequest(B("i"), B("<T/>"), r); },
         "TransactionRequest(i,<T/>,5)"},
        {[&](VARIANT_BOOL* r) { return communication->SequenceBegin(B("s"), r); }, "_SequenceBegin(s,5)"},
        {[&](VARIANT_BOOL* r) { return communication->SequenceStart(B("s"), r); }, "_SequenceStart(s,5)"},
        {[&](VARIANT_BOOL* r) { return communication->SequenceEnd(B("s"), r); }, "_SequenceEnd(s,5)"},
        {[&](VARIANT_BOOL* r) { return subTopology->ScanRequest(B("scan"), r); }, "ScanRequest(scan,5)"},
        {[&](VARIANT_BOOL* r) { return scan->ScanRequest(B("first"), B("second"), r); },
         "ChannelScanRequest(first,second,5)"},
        {[&](VARIANT_BOOL* r) { return scan->CancelAction(B("i"), r); }, "CancelAction(i,5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Cleared for each case, because the comparison below expects exactly one recorded call.
        handler.calls.clear();
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(c.call(&result), S_OK);
        EXPECT_EQ(result, VARIANT_TRUE);
        EXPECT_EQ(handler.calls, std::vector<std::string>{c.expected});
        // A null result pointer: E_POINTER, nothing handed over, nothing logged.
        dtmtest::RecordingLogger logger;
        handler.calls.clear();
        EXPECT_EQ(c.call(nullptr), E_POINTER);
        EXPECT_TRUE(handler.calls.empty());
        EXPECT_TRUE(logger.entries.empty());
    }
    // Abort has no result pointer and so does not fit the table; its null argument is recorded as
    // "null".
    handler.calls.clear();
    EXPECT_EQ(communication->Abort(nullptr), S_OK);
    EXPECT_EQ(handler.calls, std::vector<std::string>{"Abort(null,5)"});
}

TEST_F(ChannelRequests, RefusalsAnswerFalseAndLeaveOnlyALogEntry)
{
    const auto communication = As<IFdtCommunication>();
    const auto scan = As<IFdtChannelScan>();
    // Starts as true, so the first refusal has to write false itself.
    VARIANT_BOOL result = VARIANT_TRUE;
    {
        dtmtest::RecordingLogger logger;
        // Configured has a 0 in the rows of both calls: ConnectRequest is entry 35 * 12 + 5 = 425
        // and the channel scan 49 * 12 + 5 = 593. The calls still return S_OK; the refusal shows
        // in the result and the log.
        base.Enter(Configured);
        EXPECT_EQ(communication->ConnectRequest(nullptr, B("i"), B(Dpv1), B("<C/>"), &result), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        EXPECT_EQ(scan->ScanRequest(B("a"), B("b"), &result), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        EXPECT_EQ(Errors(logger), (std::vector<std::string>{
                                      "Operation rejected by the state machine|IFdtCommunication::ConnectRequest "
                                      "[State:Configured]",
                                      "Operation rejected by the state machine|IFdtChannelScan::ScanRequest "
                                      "[State:Configured]"}));
        EXPECT_EQ(_bstr_t(logger.entries[0].component).toUtf8(), "DTM_TAG");
        // Back to a state that allows ConnectRequest, so that the next refusal comes from the
        // protocol check and not from the state check.
        base.Enter(Online);
    }
    {
        dtmtest::RecordingLogger logger;
        result = VARIANT_TRUE;
        EXPECT_EQ(communication->ConnectRequest(nullptr, B("i"), B("11111111-2222-3333-4444-555555555555"), B("<C/>"),
                                                &result),
                  S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        EXPECT_EQ(Errors(logger),
                  std::vector<std::string>{"Protocol is not supported|11111111-2222-3333-4444-555555555555"});
        // rfind with position 0 tests for a prefix; the rest of the location, after "(Channel:",
        // is left open.
        EXPECT_EQ(_bstr_t(logger.entries[0].location).toUtf8().rfind("CChannel::ConnectRequest (Channel:", 0), 0u);
    }
    // Neither the state refusals nor the protocol refusal reached the job handler.
    EXPECT_TRUE(handler.calls.empty());

    // A channel without protocols supports none; one without job handler answers every request
    // with false (528) but still gives its protocols, a text even when it has none.
    ChannelDtmBase bare;
    const MadeChannel plain = MakeChannel(ChannelModeCommunication, &bare, nullptr, nullptr);
    const auto plainCommunication = plain.channel.as<IFdtCommunication>();
    BSTR protocols = nullptr;
    EXPECT_EQ(plainCommunication->GetSupportedProtocols(&protocols), S_OK);
    // A null BSTR counts as an empty text in COM, so comparing the text alone would not show that
    // a real string was returned. The caller owns it and frees it.
    ASSERT_NE(protocols, nullptr);
    EXPECT_EQ(Text(protocols), "");
    SysFreeString(protocols);
    dtmtest::RecordingLogger logger;
    result = VARIANT_TRUE;
    // This channel has no protocol yet, but the logged error is "Class is not initialized", so the
    // missing job handler is reported before the protocol is looked at.
    EXPECT_EQ(plainCommunication->ConnectRequest(nullptr, B("i"), B(Dpv1), B("<C/>"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    plain.configuration->AddSupportedProtocol(B(Dpv1), B("Profibus DP/V1"));
    EXPECT_EQ(plainCommunication->TransactionRequest(B("i"), B("<T/>"), &result), S_OK);
    EXPECT_EQ(plain.channel.as<IFdtChannelScan>()->CancelAction(B("i"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(Errors(logger), (std::vector<std::string>{"Class is not initialized|", "Class is not initialized|",
                                                        "Class is not initialized|"}));
    EXPECT_EQ(plainCommunication->GetSupportedProtocols(&protocols), S_OK);
    EXPECT_NE(Text(protocols).find(Dpv1), std::string::npos);
    SysFreeString(protocols);
}

TEST_F(ChannelRequests, FunctionBlockDataAnswersFixedValuesWhereTheStateAllowsIt)
{
    const auto data = As<IFdtFunctionBlockData>();
    // The function-block row (42) allows Configured, entry 42 * 12 + 5 = 509, but not Running,
    // entry 508, which the second half of the test uses.
    base.Enter(Configured);
    VARIANT_BOOL supported = VARIANT_TRUE;
    EXPECT_EQ(data->IsFunctionBlockDataSupported(nullptr, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_FALSE);
    BSTR document = nullptr;
    EXPECT_EQ(data->GetFunctionBlockData(B("x"), &document), S_OK);
    EXPECT_EQ(Text(document), "<?xml version='1.0'?><FDT xmlns='x-schema:FDTFailSafeDataSchema.xml' "
                              "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>");
    SysFreeString(document);

    dtmtest::RecordingLogger logger;
    base.Enter(Running);
    // A pointer that is not null and not a real string: finding null afterwards proves that the
    // refused call cleared it. It must not be read or freed.
    document = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(data->GetFunctionBlockData(B("x"), &document), S_OK);
    EXPECT_EQ(document, nullptr);
    EXPECT_EQ(Errors(logger), std::vector<std::string>{"Operation rejected by the state machine|"
                                                       "IFdtFunctionBlockData [State:Running]"});
}

} // namespace
