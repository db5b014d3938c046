// The synchronous operations against the fake driver, with a job factory that sends each command at
// once as its request job would.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/QVMAdapterTexts.h"
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

using namespace adaptertest;

namespace {

// Each operation runs its full course here: the factory sends the command through the attached
// adapter, the fake driver answers over a real pipe, and the adapter's reader stores the answer
// for the waiting caller. The adapter is declared last so that it goes first, while driver,
// factory and logger still exist.
class QVMAdapterPerform : public testing::Test {
protected:
    // An ASSERT in a helper leaves only the helper, so the tests wrap this call in
    // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a closed pipe. One value serves for
    // all four time-outs.
    void Open(std::uint32_t timeouts = 5000)
    {
        adapter = std::make_unique<CQVMAdapter>(&owner, timeouts, timeouts, timeouts, timeouts);
        // Attached before the pipe opens, since the factory passes a request on to the driver only
        // when it knows the adapter.
        factory.Attach(adapter.get());
        adapter->SetCallbacks(&factory, nullptr);
        adapter->OpenPipe(1, 250);
        ASSERT_TRUE(adapter->IsPipeOpen());
    }
    // The key is the complete command with its arguments. A later call for the same command
    // replaces the replies, and an empty list leaves the command unanswered.
    void Answer(const std::string& command, std::vector<std::string> replies) { driver.setScript(command, std::move(replies)); }

    AdapterLanguage language;
    LockedLogger logger;
    RecordingNotification owner;
    RecordingJobFactory factory;
    FakeDriverPeer driver;
    std::unique_ptr<CQVMAdapter> adapter;
};

} // namespace

TEST_F(QVMAdapterPerform, GetPrmKeepsTheQuotedValue)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The operation puts "BusPrm" in front of the name it is given, so ".TSlot.Val" is requested
    // as "BusPrm.TSlot.Val".
    Answer("GetPrm BusPrm.TSlot.Val", {"#GetPrm ok,BusPrm.TSlot.Val,\"300\""});
    Answer("GetPrm BusPrm.X", {"#GetPrm unknownprm,BusPrm.X"});
    _bstr_t value = "unchanged";
    EXPECT_TRUE(adapter->PerformGetPrm(".TSlot.Val", value));
    EXPECT_EQ(value, "\"300\"");
    // Set again so that the check below shows that a refusal leaves the caller's value alone.
    value = "unchanged";
    EXPECT_FALSE(adapter->PerformGetPrm(".X", value));
    EXPECT_EQ(value, "unchanged");
}

TEST_F(QVMAdapterPerform, DefaultBusParametersAreReadWithOrWithoutQuotes)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Answer("GetPrm DefBusPrm.1500000.TSlot", {"#GetPrm ok,DefBusPrm.1500000.TSlot,\"300\""});
    Answer("GetPrm DefBusPrm.1500000.TQuiet", {"#GetPrm ok,DefBusPrm.1500000.TQuiet,9"});
    Answer("GetPrm DefBusPrm.1500000.Ttr", {"#GetPrm unknownprm,DefBusPrm.1500000.Ttr"});
    // The driver's tree spells this entry "Maxretry"; its answer still fills the entry asked for.
    Answer("GetPrm DefBusPrm.1500000.MaxRetry", {"#GetPrm ok,DefBusPrm.1500000.Maxretry,\"2\""});
    // The keys choose what is read, one GetPrm for each, and the numbers are what stays on a
    // refusal. Ttr starts at 7 so that a kept value can be told from one reset to 0.
    std::map<_bstr_t, std::uint32_t> values{{".TSlot", 0}, {".TQuiet", 0}, {".Ttr", 7}, {".MaxRetry", 1}};
    adapter->PerformGetPrmDefBusPrm(1500000, values);
    EXPECT_EQ(values[".TSlot"], 300u);
    EXPECT_EQ(values[".TQuiet"], 9u);
    EXPECT_EQ(values[".Ttr"], 7u) << "a refused value stays";
    EXPECT_EQ(values[".MaxRetry"], 2u);
    // The echoed name is matched without regard to case, but the result goes under the caller's
    // key. Storing it under the echoed "Maxretry" would make a fifth entry.
    EXPECT_EQ(values.size(), 4u) << "no entry of the driver's spelling beside the one asked for";

    factory.clear();
    std::map<_bstr_t, std::uint32_t> none;
    adapter->PerformGetPrmDefBusPrm(1500000, none);
    EXPECT_TRUE(factory.calls().empty()) << "an empty map sends nothing";
}

TEST_F(QVMAdapterPerform, SetSlaveAddressResults)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case {
        const char* reply;
        bool ok;
        const char* result;
    };
    // The result is the text in front of the echoed addresses, so "Slave not present,3,4" gives
    // "Slave not present". The last reply echoes one address that is not in the request; it still
    // ends the wait as a refusal, but the result is not written.
    for (const Case& c : std::vector<Case>{{"#SetSlaveAddress ok,3,4", true, "ok"},
                                           {"#SetSlaveAddress Slave not present,3,4", false, "Slave not present"},
                                           {"#SetSlaveAddress error: New address is already in use,3,4", false,
                                            "error: New address is already in use"},
                                           {"#SetSlaveAddress illegal address,130", false, "unchanged"}}) {
        SCOPED_TRACE(c.reply);
        // The command carries the lock type 0 as its third value, while the replies echo the two
        // addresses only.
        Answer("SetSlaveAddress 3,4,0", {c.reply});
        _bstr_t result = "unchanged";
        EXPECT_EQ(adapter->PerformSetSlaveAddress(3, 4, result, 0), c.ok);
        EXPECT_EQ(result, _bstr_t(c.result));
    }
}

TEST_F(QVMAdapterPerform, ALateAnswerOfAnEarlierRequestIsNotTakenForTheNextOne)
{
    // The driver's answer to an earlier request of the same command (one whose wait timed out)
    // arrives first; the operation's own answer comes only once that one has been passed over.
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case {
        const char* command;
        const char* late;
        const char* own;
        std::function<std::string(CQVMAdapter&)> perform;
        const char* outcome;
    };
    // In each case the late answer would give another outcome than the operation's own: taking the
    // first one would return "126" instead of "300", and taking the second would turn a refusal
    // into ok.
    const std::vector<Case> cases = {
        {"GetPrm BusPrm.TSlot.Val", "#GetPrm ok,BusPrm.HSA.Val,\"126\"", "#GetPrm ok,BusPrm.TSlot.Val,\"300\"",
         [](CQVMAdapter& a) {
             _bstr_t value;
             const bool ok = a.PerformGetPrm(".TSlot.Val", value);
             return std::string(ok ? "ok " : "refused ") + value.toUtf8();
         },
         "ok \"300\""},
        {"SetPrm BusPrm.TSlot.Val,51", "#SetPrm ok,BusPrm.HSA.Val,126", "#SetPrm outofrange,BusPrm.TSlot.Val",
         [](CQVMAdapter& a) { return std::string(a.PerformSetPrm(".TSlot", "51") ? "ok" : "refused"); }, "refused"},
        {"GetPrm DefBusPrm.1500000.TSlot", "#GetPrm ok,DefBusPrm.1500000.HSA,\"126\"",
         "#GetPrm ok,DefBusPrm.1500000.TSlot,\"300\"",
         [](CQVMAdapter& a) {
             std::map<_bstr_t, std::uint32_t> values{{".TSlot", 0}};
             a.PerformGetPrmDefBusPrm(1500000, values);
             std::string text;
             for (const auto& [key, value] : values)
                 text += key.toUtf8() + "=" + std::to_string(value) + ";";
             return text;
         },
         ".TSlot=300;"},
        {"SetSlaveAddress 5,6,0", "#SetSlaveAddress ok,3,4", "#SetSlaveAddress Slave not present,5,6",
         [](CQVMAdapter& a) {
             _bstr_t result = "unchanged";
             const bool ok = a.PerformSetSlaveAddress(5, 6, result, 0);
             return std::string(ok ? "ok " : "refused ") + result.toUtf8();
         },
         "refused Slave not present"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Only the late answer is scripted. A slot holds one answer, so the own one, sent right
        // behind it, could replace it before the waiting thread had looked at it.
        Answer(c.command, {c.late});
        const std::string passedOver = std::string(qvm_adapter::LogAnswerOfOtherRequest) + " | " + c.late;
        std::atomic<bool> ended{false};
        std::string outcome;
        std::thread caller([&] {
            // An exception that left the thread's function would end the whole test program, so it
            // is turned into an outcome that fails the comparison.
            try {
                outcome = c.perform(*adapter);
            } catch (const CBaseException& error) {
                outcome = error.GetDescription().toUtf8();
            }
            ended = true;
        });
        // Either the late answer is logged as passed over, or the operation has ended too early.
        // Waiting for both keeps a failing case from sitting out the full wait.
        EXPECT_TRUE(testsupport::waitUntil([&] { return ended.load() || logger.has(passedOver); }));
        if (!ended)
            driver.send(c.own);
        // `outcome` is not guarded by a lock; it may be read only after the join.
        caller.join();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_TRUE(logger.has(passedOver));
    }
    // A reply that echoes no request, such as the unknown-command reply, is still taken at once.
    Answer("GetPrm BusPrm.Y.Val", {"#UnknownCommand: 'GetPrm BusPrm.Y.Val'"});
    _bstr_t value = "unchanged";
    // The unknown-command reply counts as a refusal, not as an answer to some other request, so
    // the call returns without waiting for its time-out.
    EXPECT_FALSE(adapter->PerformGetPrm(".Y.Val", value));
    EXPECT_EQ(value, "unchanged");
}

TEST_F(QVMAdapterPerform, ConnectLeavesTheInterfaceStatusErrorOnlyWhenOk)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    driver.send("#InterfaceStatusChanged \"Error\",\"Unable to connect\"");
    // The message arrives on the reader's thread, so the state has to be awaited before Connect is
    // tried.
    ASSERT_TRUE(testsupport::waitUntil([&] { return adapter->GetPipeErrorState() == CQVMAdapter::PipeErrorInterfaceStatus; }));

    Answer("Connect", {"#Connect failed"});
    EXPECT_FALSE(adapter->PerformConnect());
    EXPECT_TRUE(logger.has("Answer to Connect not ok: failed"));
    // A refused Connect must not clear the error; only the ok further down does.
    EXPECT_EQ(adapter->GetPipeErrorState(), CQVMAdapter::PipeErrorInterfaceStatus);

    Answer("Connect", {"#Connect ok"});
    EXPECT_TRUE(adapter->PerformConnect());
    EXPECT_EQ(adapter->GetPipeErrorState(), CQVMAdapter::PipeErrorNone);
    EXPECT_TRUE(logger.has(qvm_adapter::LogLeaveInterfaceStatus));

    Answer("Disconnect", {"#Disconnect Connection not active"});
    adapter->PerformDisconnect();
    // PerformDisconnect returns nothing, so a refusal shows only in the log.
    EXPECT_TRUE(logger.has("Disconnect returned with an error! | #Disconnect Connection not active"));
}

TEST_F(QVMAdapterPerform, OtherOperationsJudgeTheirAnswers)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The reply's command word lacks the final "s" and must still wake the waiter.
    Answer("CheckBusPrms", {"#CheckBusPrm ok"});
    EXPECT_TRUE(adapter->PerformCheckBusPrms());
    Answer("CheckBusPrms", {"#CheckBusPrms unexpectederror"});
    EXPECT_FALSE(adapter->PerformCheckBusPrms());
    Answer("SetPrm BusPrm.TSlot.Val,400", {"#SetPrm ok,BusPrm.TSlot.Val,400"});
    // Setting appends ".Val" itself: ".TSlot" goes out as "BusPrm.TSlot.Val". PerformGetPrm
    // expects the caller to name it.
    EXPECT_TRUE(adapter->PerformSetPrm(".TSlot", "400"));
    // The driver does not know the form: its reply wakes the waiter and counts as not ok.
    Answer("Show \"QVM config\"", {"#Show unknown form"});
    EXPECT_FALSE(adapter->PerformShow("\"QVM config\""));
    Answer("Show \"Advanced diag\"", {"#Show ok,\"Advanced diag\""});
    // The form name gets its quotes here, while the name above that already has them is not quoted
    // twice. The script's keys prove it, as a command spelled differently would get no answer.
    EXPECT_TRUE(adapter->PerformShow("Advanced diag"));
    // The "@PrmAdded" line comes first and must not end the wait; the '#' answer does.
    Answer("AutoDetectBusPrms", {"@PrmAdded \"BusPrm.TSlot.Val\",\"300\"", "#AutoDetectBusPrms ok"});
    EXPECT_TRUE(adapter->PerformAutoDetectBusPrms());

    // A host that answers the interface commands, and a bare driver that does not know them.
    Answer("GetInterfaceList", {"#GetInterfaceList ok,\"interface1\""});
    _bstr_t list;
    adapter->PerformGetInterfaceList(list);
    EXPECT_EQ(list, "\"interface1\"");
    Answer("GetInterfaceList", {"#UnknownCommand: 'GetInterfaceList'"});
    adapter->PerformGetInterfaceList(list);
    // The refusal is handed to the caller as the whole line, so a caller has to tell it from a
    // list of interfaces.
    EXPECT_EQ(list, "#UnknownCommand: 'GetInterfaceList'");
    Answer("SetInterface \"interface1\"", {"#SetInterface ok,\"interface1\""});
    EXPECT_TRUE(adapter->PerformSetInterface("interface1"));
}

TEST_F(QVMAdapterPerform, NoAnswerWithinTheLimitRaisesTheTimeOut)
{
    // The script has no entry for Connect, so the wait runs into its limit; the short time-outs
    // keep the test quick.
    ASSERT_NO_FATAL_FAILURE(Open(300));
    try {
        adapter->PerformConnect();
        ADD_FAILURE() << "no time-out";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetErrorId(), 512);
        EXPECT_EQ(error.GetDescription(), qvm_adapter::ErrorWaitTimeout);
        // 1460 is the Win32 code ERROR_TIMEOUT. It is carried as text in the exception and as a
        // number in the last pipe error.
        EXPECT_EQ(error.GetMessage(), "1460");
    }
    EXPECT_EQ(adapter->GetLastPipeError(), 1460u);
    EXPECT_TRUE(logger.has(qvm_adapter::ErrorWaitTimeout));

    // A late answer replaces the stored one; the next operation reads its own.
    driver.send("#Connect failed");
    // This answer echoes nothing that ties it to a request. It has to be stored before the next
    // Connect starts, or that one could take it for its own.
    ASSERT_TRUE(testsupport::waitUntil([&] { return adapter->GetStoredAnswer(CQVMAdapter::Answer::Connect) == "#Connect failed"; }));
    Answer("Connect", {"#Connect ok"});
    EXPECT_TRUE(adapter->PerformConnect());
}

TEST_F(QVMAdapterPerform, WithoutPipeOrFactoryNothingIsSent)
{
    CQVMAdapter closed(&owner, 300, 300, 300, 300);
    closed.SetCallbacks(&factory, nullptr);
    _bstr_t value = "unchanged";
    EXPECT_FALSE(closed.PerformGetPrm(".TSlot.Val", value));
    // Without an open pipe the operations return false at once instead of raising a time-out, and
    // no job is created.
    EXPECT_FALSE(closed.PerformConnect());
    closed.PerformDisconnect();
    EXPECT_EQ(value, "unchanged");
    EXPECT_TRUE(factory.calls().empty());
    CQVMAdapter noFactory(&owner, 300, 300, 300, 300);
    // With no factory set, the call only has to return.
    noFactory.PerformSetClientRole();
}

TEST_F(QVMAdapterPerform, AWaitForAnAnswerEndsWhenThePipeClosesBreaksOrIsNoLongerRead)
{
    struct Case {
        const char* name;
        std::function<void(CQVMAdapter&, FakeDriverPeer&)> end;
    };
    const std::vector<Case> cases{
        {"closed by the DTM", [](CQVMAdapter& adapter, FakeDriverPeer&) { adapter.ClosePipe(); }},
        {"closed by the driver", [](CQVMAdapter&, FakeDriverPeer& peer) { peer.closeClient(); }},
        {"reader stopped", [](CQVMAdapter& adapter, FakeDriverPeer&) { adapter.StopListening(); }},
    };
    // The driver never answers the abort of a detection.
    Answer("AbortAutoDetectBusPrms", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Simulated time that only the test moves: the operation's 120 s limit never runs out by itself.
        testsupport::FakeClock clock;
        // A new adapter for each case, as the one before has lost its pipe or its reader. It is
        // declared after the clock it uses and so destroyed before it.
        CQVMAdapter waiting(&owner, 300, 300, 300, 300, clock);
        factory.Attach(&waiting);
        waiting.SetCallbacks(&factory, nullptr);
        waiting.OpenPipe(0, 250);
        ASSERT_TRUE(waiting.IsPipeOpen());
        // Opening the pipe sends a command of its own. Without this the wait for one command could
        // be met before the abort is sent.
        driver.clearCommands();

        std::atomic<bool> ended{false};
        std::string outcome;
        std::thread caller([&] {
            try {
                outcome = waiting.PerformAbortAutoDetectBusPrms() ? "ok" : "refused";
            } catch (const CBaseException& error) {
                outcome = (error.GetDescription() + " " + error.GetMessage()).toUtf8();
            }
            ended = true;
        });
        // The pipe is ended only after the driver has the command, so the operation is past its
        // sending step.
        EXPECT_TRUE(driver.waitForCommands(1));
        c.end(waiting, driver);
        const bool endedByThePipe = testsupport::waitUntil([&] { return ended.load(); });
        // Only for a failing case: moving the clock beyond the limit lets the caller time out, so
        // that the join below cannot hang.
        if (!endedByThePipe)
            clock.advance(std::chrono::milliseconds(qvm_adapter::LongOperationTimeoutMs + 1));
        caller.join();
        EXPECT_TRUE(endedByThePipe) << "the wait went on after the pipe's end";
        // All three ways of ending look the same to the caller: the same text with 109, the Win32
        // code ERROR_BROKEN_PIPE.
        EXPECT_EQ(outcome, std::string(qvm_adapter::ErrorWaitPipeClosed) + " 109");
        EXPECT_EQ(waiting.GetLastPipeError(), 109u);
        EXPECT_TRUE(logger.has(std::string(qvm_adapter::ErrorWaitPipeClosed) + " | AbortAutoDetectBusPrms"));
        // The factory outlives this adapter and must not keep a pointer to it.
        factory.Attach(nullptr);
    }
}
