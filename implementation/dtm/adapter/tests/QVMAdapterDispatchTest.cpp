// The answer dispatch: answer line -> stored answer, factory call, log line, DTM signals.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace adaptertest;
using Answer = CQVMAdapter::Answer;

namespace {

// One line fed to the dispatch and the effects expected of it. An empty `stored` means that no
// stored answer may change, an empty `calls` that no job may be created. A null `logged` means
// only that the log is not checked, not that nothing is logged.
struct Row {
    const char* answer;
    std::optional<Answer> stored;    // the stored answer that holds the whole line afterwards
    std::vector<std::string> calls;  // factory calls
    const char* logged = nullptr;    // a log line the dispatch writes
};

// No pipe is opened here: the tests hand answer lines straight to the adapter, on the test's own
// thread. The adapter is declared last and so destroyed first, while the objects whose addresses
// it holds still exist; keep that order.
class QVMAdapterDispatch : public testing::Test {
protected:
    // The factory is not attached to the adapter, so it only records the calls and sends nothing.
    // There is no status object until a test sets one.
    QVMAdapterDispatch() { adapter.SetCallbacks(&factory, nullptr); }

    AdapterLanguage language;
    LockedLogger logger;
    RecordingNotification owner;
    RecordingJobFactory factory;
    CQVMAdapter adapter{&owner, 1, 1, 1, 1};
};

} // namespace

TEST_F(QVMAdapterDispatch, AnswerTable)
{
    // The rows run in order on one adapter, and neither the stored answers nor the log is cleared
    // in between. Two rows for the same slot therefore need different lines, and two rows need
    // different log texts, or the later one would pass on what the earlier one left. Numbers that
    // are missing or do not fit show in the calls: "error,7" has no connection reference, which
    // becomes 65535, and station 300 does not fit into eight bits, so "ScanSlave ok,300" still
    // counts as ok but carries "-".
    const std::vector<Row> rows = {
        {"#GetQVMVersion ok,1,0,0,0", Answer::QvmVersion, {}},
        {"#SetClientRole ok,\"VozaDUD\"", Answer::SetClientRole, {}},
        {"#GetInterfaceList ok,\"interface1\"", Answer::GetInterfaceList, {}},
        {"#SetInterface ok,\"interface1\"", Answer::SetInterface, {}},
        {"#GetPrm ok,BusPrm.TSlot.Val,\"300\"", Answer::GetBusPrm, {}},
        {"#GetPrm ok,ChkBusPrm.TSlot.Val,\"300\"", Answer::GetChkBusPrm, {}},
        {"#GetPrm unknownprm,DefBusPrm", Answer::GetDefBusPrm, {}},
        // The scan answers carry the station address they echo ("-": none readable).
        {"#GetPrm ok,ScanResults.5.IdentNr,\"32924\"", std::nullopt, {"GetPrmScanResultsResponse(IdentNr,\"32924\",1,5)"}},
        {"#GetPrm ok,ScanResults.12.Manufacturer,\"Veldquarn, Inc.\"", std::nullopt,
         {"GetPrmScanResultsResponse(Manufacturer,\"Veldquarn, Inc.\",1,12)"}},
        {"#GetPrm unknownprm,ScanResults.5.Tag", std::nullopt, {"GetPrmScanResultsResponse(,0,5)"}},
        {"#GetPrm unknownprm,ScanResults.5.[3]", std::nullopt, {"GetPrmScanResultsResponse(,0,5)"}},
        {"#GetPrm ok,ScanResults.x.Tag,\"1\"", std::nullopt, {"GetPrmScanResultsResponse(Tag,\"1\",1,-)"}},
        {"#GetPrm ok,Other.X", std::nullopt, {}, "Invalid response for 'GetPrm' detected: #GetPrm ok,Other.X"},
        {"#GetPrm", std::nullopt, {}, "Invalid response for 'GetPrm' detected: #GetPrm"},
        {"#SetPrm ok,BusPrm.TSlot.Val,400", Answer::SetBusPrm, {}},
        {"#SetPrm ok,ChkBusPrm.TSlot,400", Answer::SetChkBusPrm, {}},
        {"#SetPrm accessdenied,DefBusPrm.9600.TSlot", std::nullopt, {},
         "Invalid response for 'SetPrm' detected: #SetPrm accessdenied,DefBusPrm.9600.TSlot"},
        {"#CheckBusPrms ok", Answer::CheckBusPrms, {}},
        {"#CheckBusPrm ok", Answer::CheckBusPrms, {}},
        {"#AutoDetectBusPrms ok", Answer::AutoDetectBusPrms, {}},
        {"#AbortAutoDetectBusPrms ok", Answer::AbortAutoDetectBusPrms, {}},
        {"#Show ok,\"Advanced diag\"", Answer::Show, {}},
        {"#Connect ok", Answer::Connect, {}},
        {"#Disconnect Ok", Answer::Disconnect, {"CloseAllConnections(1)"}},
        {"#C2InitiateCref ok,7,3", std::nullopt, {"C2InitiateCref(1,7,3)"}},
        {"#C2InitiateCref error,7", std::nullopt, {"C2InitiateCref(0,7,65535)"}, "Answer to C2InitiateCref not ok: error,7"},
        {"#C2InitiateCref ok", std::nullopt, {"C2InitiateCref(0,65535,65535)"},
         "Too less supplied values detected for Command 'C2InitiateCref': !"},
        {"#C2Initiate+ 3,1", std::nullopt, {"C2InitiatePlus(3)"}},
        {"#C2Initiate- 5,1,2,3", std::nullopt, {"C2InitiateMinus(5)"}, "Answer to C2Initiate- not ok: 1,2,3"},
        {"#C2Initiate- 5,1,2", std::nullopt, {}, "Too less supplied values detected for Command 'C2Initiate-': 5,1,2!"},
        {"#C2Initiate? 5", std::nullopt, {}, "Invalid response for 'C2Initiate' detected: #C2Initiate? 5"},
        {"#C2ReadReq+ 3,1,47,2,0x0A0B", std::nullopt, {"C2ReadReqPlus(3,1,47,2,0x0A0B)"}},
        {"#C2ReadReq+ 3,1,47,2", std::nullopt, {}, "Too less supplied values detected for Command 'C2ReadReq+': 3,1,47,2!"},
        {"#C2ReadReq+ 3,1,300,2,0A", std::nullopt, {}}, // index out of range: no job
        {"#C2ReadReq- 5,0,0,0", std::nullopt, {"C2ReadReqMinus(5)"}},
        {"#C2ReadReq 5", std::nullopt, {}, "Invalid response for 'CsReadReq' detected: #C2ReadReq 5"},
        {"#C2WriteReq+ 3,0,1,2", std::nullopt, {"C2WriteReqPlus(3,0,1,2)"}},
        {"#C2WriteReq- 3,0,0,0", std::nullopt, {"C2WriteReqMinus(3)"}},
        {"#C2Abort 5,1,2", std::nullopt, {"C2AbortResponse(5)"}},
        {"#C2Abort- 5,0,0", std::nullopt, {"C2AbortResponse(5)"}},
        {"#C2Abort 5,1", std::nullopt, {}, "Too less supplied values detected for Command 'C2Abort': 5,1!"},
        {"#GetLiveList ok,2,5", std::nullopt, {"GetLiveListResponse(2,5,1)"}},
        {"#GetLiveList ok", std::nullopt, {"GetLiveListResponse(,0)"}},
        {"#GetLiveList Error", std::nullopt, {"GetLiveListResponse(,0)"}},
        {"#ScanSlave ok,5", std::nullopt, {"ScanSlaveResponse(1,5)"}},
        {"#ScanSlave Slave not present,5", std::nullopt, {"ScanSlaveResponse(0,5)"}},
        {"#ScanSlave illegal address,127", std::nullopt, {"ScanSlaveResponse(0,127)"}},
        {"#ScanSlave ok", std::nullopt, {"ScanSlaveResponse(0,-)"}},
        {"#ScanSlave ok,300", std::nullopt, {"ScanSlaveResponse(1,-)"}},
        {"#SetSlaveAddress ok,3,4", Answer::SetSlaveAddress, {}},
        {"#InterfaceListChanged", Answer::InterfaceListChanged, {}},
        {"#UnknownCommand: 'SetInterface X'", Answer::SetInterface, {}},
        {"#UnknownCommand: 'GetInterfaceList'", Answer::GetInterfaceList, {}},
        {"#UnknownCommand: 'Show \"QVM config\"'", Answer::Show, {}},
        {"#UnknownCommand: 'GetPrm ChkBusPrm.X'", Answer::GetChkBusPrm, {}},
        {"#UnknownCommand: 'Disconnect now'", Answer::Disconnect, {"CloseAllConnections(1)"}},
        {"#UnknownCommand: 'C2ReadReq 0,0,8,240'", std::nullopt, {},
         "Unhandled response from QVM | #UnknownCommand: 'C2ReadReq 0,0,8,240'"},
        {"#WrongFormat: 'SetSlaveAddress 1,2,3'", Answer::SetSlaveAddress, {}},
        // Our driver's spelling of the reply wakes the command's waiter as well.
        {"#Wrongformat Connect", Answer::Connect, {}},
        {"#Wrongformat GetPrm", std::nullopt, {}, "Unhandled response from QVM: | #Wrongformat GetPrm"},
        {"#Bogus 1", std::nullopt, {}, "Not supported or not yet implemented result received:  | Bogus 1"},
        {"GetQVMVersion ok,1,0,0,0", std::nullopt, {}, "Missing leading character '#': GetQVMVersion ok,1,0,0,0"},
        {"", std::nullopt, {}, "Missing leading character '#': "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        // The calls are compared as a whole list further down, so those of the previous row have
        // to go first.
        factory.clear();
        // A copy of every slot before the line is handled, indexed by the enum's value. This
        // relies on the values running from 0 without gaps, with Count behind the last one.
        std::array<_bstr_t, static_cast<std::size_t>(Answer::Count)> before;
        for (std::size_t i = 0; i < before.size(); ++i)
            before[i] = adapter.GetStoredAnswer(static_cast<Answer>(i));

        // The call returns when the line has been dispatched, so the checks below need no waiting.
        adapter.HandleResponse(row.answer);

        for (std::size_t i = 0; i < before.size(); ++i) {
            const _bstr_t now = adapter.GetStoredAnswer(static_cast<Answer>(i));
            // For "#Connect ok" the Connect slot must hold the full line, with '#' and command
            // word, and the other slots must be as before. A row without a stored answer sends
            // each slot to the else branch, which catches an answer filed under the wrong command.
            if (row.stored && static_cast<std::size_t>(*row.stored) == i)
                EXPECT_EQ(now, _bstr_t(row.answer)) << "slot " << i;
            else
                EXPECT_EQ(now, before[i]) << "slot " << i << " changed";
        }
        // Order and number of the calls count too: a job created twice fails the row.
        EXPECT_EQ(factory.calls(), row.calls);
        // The logger matches a whole entry, with its details after " | ". Further entries written
        // for the same line do not fail the row.
        if (row.logged != nullptr) {
            EXPECT_TRUE(logger.has(row.logged)) << row.logged;
        }
    }
}

// The same status line is handled twice, and only the Disconnect answer in between makes the
// outcome differ. The steps build on each other, so their order matters.
TEST_F(QVMAdapterDispatch, InterfaceStatusErrorTakesTheDtmOfflineOnlyAfterADisconnect)
{
    RecordingStatus status(DtmState::Online);
    // The null factory leaves the fixture's one in place: the CloseAllConnections calls expected
    // below still reach it.
    adapter.SetCallbacks(nullptr, &status);
    const char* lost = "#InterfaceStatusChanged \"Error\",\"Connection lost unexpectedly\"";

    // Without a disconnect answer before it: the error is reported, the DTM stays online.
    adapter.HandleResponse(lost);
    // The error state is set even though the DTM stays online; only the change of state depends on
    // the disconnect.
    EXPECT_EQ(adapter.GetPipeErrorState(), CQVMAdapter::PipeErrorInterfaceStatus);
    // The second value of the line is passed on as it came, quotes included.
    EXPECT_EQ(owner.errors(), std::vector<std::string>{"\"Connection lost unexpectedly\""});
    EXPECT_TRUE(status.transitions.empty());
    EXPECT_TRUE(factory.calls().empty());
    EXPECT_TRUE(logger.has("Error message received | #InterfaceStatusChanged \"Error\",\"Connection lost unexpectedly\""));

    // The driver's pair after a lost head station: Disconnect, then the status.
    adapter.HandleResponse("#Disconnect Ok");
    adapter.HandleResponse(lost);
    // One call comes from the Disconnect answer itself, the other from the status error that
    // follows it.
    EXPECT_EQ(factory.calls(), (std::vector<std::string>{"CloseAllConnections(1)", "CloseAllConnections(1)"}));
    // The DTM goes from Online through GoingOffline to CommunicationSet, neither step forced. The
    // recording status leaves out a SetState that repeats the current state.
    EXPECT_EQ(status.transitions, (std::vector<std::pair<long, bool>>{{DtmState::GoingOffline, false},
                                                                       {DtmState::CommunicationSet, false}}));
    // A single entry also shows that the first status line, without a disconnect, signalled
    // nothing.
    EXPECT_EQ(owner.onlineStates(), std::vector<bool>{false});
    // The list still holds the error of the first line, so only the newest entry is compared. This
    // time it is the language table's text instead of the driver's.
    EXPECT_EQ(owner.errors().back(), "text of QVM_INTERFACE_STATUS_CHANGED");

    // A status line that is not an error changes nothing.
    adapter.HandleResponse("#InterfaceStatusChanged \"Info\",\"x\"");
    EXPECT_TRUE(logger.has("Answer to InterfaceStatusChanged not ok: \"Info\",\"x\""));
}

// These routines are static and need no pipe. IsOkResponse, IsErrorResponse and StripCommandWord
// cut the text they are given, so the tests check both the result and what is left over.
TEST_F(QVMAdapterDispatch, AnswerRoutines)
{
    struct OkCase {
        const char* text;
        bool ok;
        const char* rest;
    };
    // Only the first two letters decide, in either case: "okay" counts as ok and leaves "ay". A
    // comma and blanks after them go as well, so "Ok, 5" leaves "5". A text that is not ok stays
    // whole, ready to be reported.
    for (const OkCase& c : std::vector<OkCase>{{"OK,1", true, "1"}, {"ok", true, ""}, {"okay", true, "ay"},
                                               {"Ok, 5", true, "5"}, {"failed", false, "failed"}, {"oK", true, ""}}) {
        // A fresh string for each case, because the call shortens it in place.
        _bstr_t text = c.text;
        EXPECT_EQ(CQVMAdapter::IsOkResponse(text, "W"), c.ok) << c.text;
        EXPECT_EQ(text, _bstr_t(c.rest)) << c.text;
    }
    _bstr_t status = "Error,\"lost\"";
    EXPECT_TRUE(CQVMAdapter::IsErrorResponse(status, "W"));
    EXPECT_EQ(status, "\"lost\"");
    // The '#', the command word and both blanks are removed.
    _bstr_t answer = "#GetPrm  ok";
    CQVMAdapter::StripCommandWord(answer, "GetPrm");
    EXPECT_EQ(answer, "ok");
    // RemoveQuotes drops the inner quote too, unlike PlainValue below, which takes off one
    // enclosing pair and keeps quotes inside the text.
    EXPECT_EQ(CQVMAdapter::RemoveQuotes("\"a\"b\""), "ab");
    EXPECT_EQ(CQVMAdapter::RemoveQuotes("plain"), "plain");
    // One enclosing pair only when both quotes are there, and the padding blanks trimmed.
    for (const auto& [text, plain] : std::vector<std::pair<const char*, const char*>>{
             {"\"PT-101      \"", "PT-101"},
             {" \"Veldquarn\" ", "Veldquarn"},
             {"\"a \"quoted\" name\"", "a \"quoted\" name"},
             {"\"open", "\"open"},
             {"close\"", "close\""},
             {"\"\"", ""},
             {"\"", "\""},
             {"  ", ""},
             {"2.1", "2.1"}})
        EXPECT_EQ(CQVMAdapter::PlainValue(text), _bstr_t(plain)) << text;
}
