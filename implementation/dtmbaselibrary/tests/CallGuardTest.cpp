/*
 * Pins the guards that stand between an operation and its caller. Each kind of thrown object is
 * run through the logging, rethrowing and keeping guards, in function form and in macro form, and
 * must come out as the same log entry or framework exception. A kept exception is then turned into
 * an answer, either COM error information or a communication error document. The recording logger
 * gathers what is written during its lifetime, so each pass creates its own and counts the
 * entries.
 */
#include "implementation/dtmbaselibrary/tests/TestPrinters.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/CommunicationErrorDocument.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Its location reaches the log entry of the logging guard, but not the trace of a converted
// exception.
class TestAdapter : public IBaseExceptionAdapter {
public:
    std::uint16_t GetErrorCode() const override { return 530; }
    _bstr_t Reserved() const override { return _bstr_t("unused"); }
    _bstr_t GetLocation() const override { return _bstr_t("Device::Op (Device:9)"); }
    _bstr_t GetDescription() const override { return _bstr_t("adapter says"); }
};

[[noreturn]] void throwComError()
{
    com::ComPtr<ICreateErrorInfo> create;
    CreateErrorInfo(create.put());
    create->SetDescription(const_cast<LPOLESTR>(u"pipe closed"));
    create->SetSource(const_cast<LPOLESTR>(u"Driver"));
    com::ComPtr<IErrorInfo> info;
    create.as(info);
    // The error takes its own reference, since info gives up its reference while the stack
    // unwinds.
    throw _com_error(E_FAIL, info.get(), true);
}

const char* const ComReport = "Report:\nDescription: pipe closed\nError Message: Unspecified error\nSource: Driver\n";
// Where the guarded operation of these tests stands.
const CallSite Operation{"CTest::Operation", "Test", 77};
// The text form of Operation above; the two must be changed together, as the expected traces are
// built from this one.
const char* const OperationLocation = "CTest::Operation (Test:77)";

// One thrown kind: what the logging guard writes and what the other forms make of it.
struct Kind {
    const char* name;
    // Throws anew on each call, because the tests run it through several guards in turn.
    std::function<void()> raise;
    // logging guard entry
    std::string logLocation;
    // The logging guard's text describes the kind of exception, so it can differ from the
    // description of the converted exception: "COM exception" here, "Caught COM wrapper exception"
    // there.
    std::string logText;
    std::string logDetails;
    // converted exception
    int id;
    // Begins with the guard's own location. For a framework exception the older trace follows on
    // the next line.
    std::string trace;
    std::string description;
    std::string message;
};

// Only exceptions that know their origin are logged with their own location; the others get that
// of the guard. On conversion, framework exceptions and adapters keep their id, COM errors become
// 549, standard exceptions 550, thrown texts 512 and anything else 516.
std::vector<Kind> kinds()
{
    const std::string op = OperationLocation;
    return {
        {"CBaseException", [] { throw CBaseException(_bstr_t("CInner::Work (Inner:7)"), 525, _bstr_t("Configured -> Online")); },
         "CInner::Work (Inner:7)", "Operation rejected by the state machine", "Configured -> Online", 525,
         op + "\nCInner::Work (Inner:7)", "Operation rejected by the state machine", "Configured -> Online"},
        {"_com_error", throwComError, op, "COM exception", ComReport, 549, op, "Caught COM wrapper exception",
         ComReport},
        {"thrown text", [] { throw _bstr_t("Job collector was NULL!"); }, op, "Job collector was NULL!", "", 512, op,
         "Job collector was NULL!", ""},
        {"std::exception", [] { throw std::runtime_error("Input format is not valid"); }, op, "C++ Exception",
         "Input format is not valid", 550, op, "Caught standard C++ exception", "Input format is not valid"},
        {"IBaseExceptionAdapter", [] { throw TestAdapter(); }, "Device::Op (Device:9)",
         "IBaseExceptionAdapter Exception, ErrorCode=530", "adapter says", 530, op + "\n", "Function not found",
         "adapter says"},
        {"anything else", [] { throw 42; }, op, "Unhandled Exception", "", 516, op, "Unknown error", ""},
    };
}

// The recorded fields are UTF-16 and the expectations narrow text, so each field goes through
// _bstr_t to be compared.
void expectEntry(const dtmtest::LogEntry& entry, const char* component, const std::string& location,
                 const std::string& text, const std::string& details)
{
    EXPECT_EQ(entry.kind, LOG_KIND_DEFAULT);
    EXPECT_EQ(entry.level, LOG_LEVEL_ERROR);
    EXPECT_EQ(_bstr_t(std::u16string_view(entry.component)), component);
    EXPECT_EQ(_bstr_t(std::u16string_view(entry.location)), location.c_str());
    EXPECT_EQ(_bstr_t(std::u16string_view(entry.text)), text.c_str());
    EXPECT_EQ(_bstr_t(std::u16string_view(entry.details)), details.c_str());
}

void expectConverted(const CBaseException& e, const Kind& kind)
{
    EXPECT_TRUE(e.IsSet());
    EXPECT_EQ(e.GetErrorId(), kind.id);
    EXPECT_EQ(e.GetLocation(), kind.trace.c_str());
    EXPECT_EQ(e.GetDescription(), kind.description.c_str());
    EXPECT_EQ(e.GetMessage(), kind.message.c_str());
}

// The guard swallows the exception: the macro form lets the function go on, and the function form
// answers false.
TEST(CallGuard, LoggingGuardWritesOneEntryPerKind)
{
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        dtmtest::RecordingLogger log;
        bool returned = false;
        // The macro form; the operation goes on behind the guard.
        DTM_TRY { kind.raise(); } DTM_CATCH_LOG(_bstr_t("TAG"), "CTest::Operation") const int line = __LINE__;
        returned = true;
        EXPECT_FALSE(GuardLogging(_bstr_t("TAG"), Operation, kind.raise));
        EXPECT_TRUE(returned);

        ASSERT_EQ(log.entries.size(), 2u);
        // The macro reports this file and its own line instead of Operation, which is why the line
        // number is taken on the same source line. Entries that carry the location of the throw
        // are the same for both forms.
        auto macroLocation = kind.logLocation;
        if (macroLocation == OperationLocation)
            macroLocation = "CTest::Operation (CallGuardTest:" + std::to_string(line) + ")";
        expectEntry(log.entries[0], "TAG", macroLocation, kind.logText, kind.logDetails);
        expectEntry(log.entries[1], "TAG", kind.logLocation, kind.logText, kind.logDetails);
    }
}

// Whatever was thrown, even an int, the caller has to catch one type only.
TEST(CallGuard, RethrowingGuardThrowsOnlyFrameworkExceptions)
{
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        dtmtest::RecordingLogger log;
        try {
            GuardRethrowing(Operation, kind.raise);
            ADD_FAILURE() << "nothing thrown";
        } catch (const CBaseException& e) {
            expectConverted(e, kind);
        }
        try {
            DTM_TRY { kind.raise(); } DTM_CATCH_RETHROW("CTest::Operation")
            ADD_FAILURE() << "nothing thrown";
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetErrorId(), kind.id);
            // Only the start is compared, as the line of the macro is not recorded here and older
            // trace lines may follow.
            EXPECT_TRUE(e.GetLocation().view().starts_with(u"CTest::Operation (CallGuardTest:"));
        }
        // Rethrowing leaves the logging to whoever finally handles the exception; otherwise one
        // failure would be logged at each level.
        EXPECT_TRUE(log.entries.empty());
    }
}

// Keeping turns the exception into a value, so that the caller can choose the answer after the
// guarded block has ended.
TEST(CallGuard, KeepingGuardKeepsTheConvertedException)
{
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        expectConverted(GuardKeeping(Operation, kind.raise), kind);
        CBaseException kept;
        DTM_TRY { kind.raise(); } DTM_CATCH_KEEP(kept, "CTest::Operation")
        EXPECT_EQ(kept.GetErrorId(), kind.id);
    }
    // Success is told apart by IsSet(), not by the error id.
    EXPECT_FALSE(GuardKeeping(Operation, [] {}).IsSet()) << "nothing raised, nothing kept";
}

TEST(CallGuard, KeptExceptionAnswersWithErrorInformation)
{
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        dtmtest::RecordingLogger log;
        const CBaseException kept = GuardKeeping(Operation, kind.raise);
        // For error 525, which is 0x20D, the answer is 0x8004020D.
        EXPECT_EQ(static_cast<std::uint32_t>(AnswerWithErrorInfo(kept, _bstr_t("TAG"))), 0x80040000u + kind.id);
        // Keeping logs nothing, so the single entry comes from the answer. Unlike the logging
        // guard, it writes the whole trace and the description of the converted exception.
        ASSERT_EQ(log.entries.size(), 1u);
        expectEntry(log.entries[0], "TAG", kind.trace, kind.description, kind.message);
        IErrorInfo* raw = nullptr;
        ASSERT_EQ(GetErrorInfo(0, &raw), S_OK);
        // Takes over the reference that GetErrorInfo handed out, so raw needs no release.
        const _com_error published(FrameworkErrorResult(kept.GetErrorId()), raw);
        EXPECT_EQ(published.Description(), kind.description.c_str());
    }
}

// The tag serves twice: as an attribute of the answer document and as the component of the log
// entry.
TEST(CallGuard, KeptExceptionOfACommunicationJobAnswersACommunicationError)
{
    const char* const unknownError = "<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                                     "<fdt:CommunicationError communicationError=\"unknownError\" tag=\"Bus 1\"/>"
                                     "</FDT>\r\n";
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        dtmtest::RecordingLogger log;
        const CBaseException kept = GuardKeeping(Operation, kind.raise);
        // The document does not tell the kinds apart; the details are found only in the log.
        EXPECT_EQ(AnswerWithCommunicationError(kept, _bstr_t("Bus 1")), unknownError);
        ASSERT_EQ(log.entries.size(), 1u);
        expectEntry(log.entries[0], "Bus 1", kind.trace, kind.description, kind.message);
    }

    // Error 563 carries the answer the job prepared; it goes out unchanged and nothing is logged.
    dtmtest::RecordingLogger log;
    // Built with code 7 so that it is a document the job made itself, passed through the exception
    // as its message.
    const _bstr_t prepared = BuildCommunicationErrorDocument(7, _bstr_t("Bus 1"), _bstr_t("17"), _bstr_t(), _bstr_t());
    const CBaseException kept = GuardKeeping(Operation, [&] {
        throw CBaseException(_bstr_t("CJobTransaction::OnResponse (JobTransaction:3)"), 563, prepared);
    });
    EXPECT_EQ(AnswerWithCommunicationError(kept, _bstr_t("Bus 1")), prepared);
    EXPECT_TRUE(log.entries.empty());
}

// Each guard adds one line on the way out, so the inner guard's location stands between the outer
// one and the place of the throw.
TEST(CallGuard, TraceThroughTwoRethrowingGuardsIsNewestFirst)
{
    try {
        GuardRethrowing(CallSite{"COuter::Run", "Outer", 20}, [] {
            GuardRethrowing(CallSite{"CInner::Run", "Inner", 10},
                            [] { throw CBaseException(_bstr_t("CStateMachine::Set (StateMachine:5)"), 525, _bstr_t()); });
        });
        FAIL() << "nothing thrown";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetLocation(), "COuter::Run (Outer:20)\nCInner::Run (Inner:10)\nCStateMachine::Set (StateMachine:5)");
        EXPECT_EQ(e.GetDescription(), "Operation rejected by the state machine");
    }
}

// Without an exception the guard is transparent and hands back the value of the operation.
TEST(CallGuard, RethrowingGuardPassesTheResultOn)
{
    EXPECT_EQ(GuardRethrowing(Operation, [] { return 5; }), 5);
}

} // namespace
