/*
 * Pins what a framework exception carries from throw to report: error id, message, description and
 * a location trace that grows by one line at each Raise. The expected texts are compared with the
 * default error table first, and later tests rely on those texts when they check descriptions.
 * Exceptions are then built through each constructor form tried here, raised through nested
 * handlers and published as COM error information. The description depends on state outside the
 * exception, namely a language table that may exist at the time. The published error object and
 * the class registration are also shared state, so the order of set and get calls matters.
 */
#include "implementation/dtmbaselibrary/tests/TestPrinters.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/DefaultErrorTexts.h"
#include "implementation/dtmbaselibrary/DefaultErrorTextsImpl.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Registrar.h"
#include "platform/win32/Win32Error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The framework's error texts as the frame application's users read them.
const std::vector<std::pair<int, std::string>> ExpectedTexts = {
    {512, "Not specified"},
    {513, "Invalid index"},
    {514, "Invalid conversion"},
    {515, "Out of memory"},
    {516, "Unknown error"},
    {517, "Internal implementation error"},
    {518, "Invalid state transition"},
    {519, "Missing Resource"},
    {520, "Language is not supported"},
    {521, "Missing Registry Entry"},
    {522, "Stream error"},
    {523, "Invalid Key"},
    {524, "Item was not found in the collection"},
    {525, "Operation rejected by the state machine"},
    {526, "Invalid XML format"},
    {527, "FDT schema path is not available"},
    {528, "Class is not initialized"},
    {529, "DataSet is locked"},
    {530, "Function not found"},
    {531, "Not supported"},
    {532, "Function does not support an ActiveX control"},
    {533, "Function does not support documentation"},
    {534, "Failed to create a COM object"},
    {535, "The ActiveX ProgId is not valid"},
    {536, "No protocols available"},
    {537, "DTM has open view(s)"},
    {538, "DTM is busy"},
    {539, "DTM is not found in the topology"},
    {540, "Requested interface is not supported"},
    {541, "The parameter document was not accepted"},
    {542, "Invalid Communication Pointer"},
    {543, "Cannot create object"},
    {544, "Failed to create thread"},
    {545, "Missing attribute in XML"},
    {546, "Invalid communication reference"},
    {547, "InvokeId was modified"},
    {548, "Interface cannot be registered to the global interface table"},
    {549, "Caught COM wrapper exception"},
    {550, "Caught standard C++ exception"},
    {551, "Invalid function argument"},
    {552, "Expected XML element not found"},
    {553, "Type mismatch"},
    {554, "Unknown type"},
    {555, "Invalid communication data"},
    {556, "Requested information is not available"},
    {557, "Protocol is not supported"},
    {558, "Invalid XPath"},
    {559, "Tag contains an invalid character"},
    {560, "Unknown Parameter"},
    {561, "DataSet cannot be locked"},
    {562, "DataSet cannot be unlocked. Please ask the administrator to clean up the database."},
    {563, "FDT communication error"},
    {564, "DPV1 error code"},
    {565, "Timeout"},
    {566, "Connection aborted"},
    {567, "Request denied"},
    {568, "No response available"},
    {569, "Channel parameters not accepted"},
    {570, "No job found for request"},
    {571, "Unsupported FDT version"},
    {572, "Missing File"},
    {573, "Schema version error"},
    {574, "Protocol specific schema not found"},
    {575, "Device type not supported"},
    {576, "Channel scan operation failed"},
    {577, "Channel is protected and cannot be modified"},
    {578, "No connection is established"},
    {579, "Unexpected response received"},
    {580, "Insufficient COM marshaling"},
    {581, "The file content is unexpected"},
    {582, "The requested channel object was not found"},
    {583, "Call to Frame Application returned an error or was not accepted"},
    {584, "Unknown exported variable detected in parameters document"},
    {585, "Permission not granted due to user level"},
};

// Stands in for a foreign exception that is known only through the adapter interface. Code 530 has
// a default text of its own, "Function not found", so a test can tell the text looked up by id
// from the adapter's own "adapter says".
class TestAdapter : public IBaseExceptionAdapter {
public:
    std::uint16_t GetErrorCode() const override { return 530; }
    _bstr_t Reserved() const override { return _bstr_t("unused"); }
    _bstr_t GetLocation() const override { return _bstr_t("Device::Op (Device:9)"); }
    _bstr_t GetDescription() const override { return _bstr_t("adapter says"); }
};

// Walks the whole table and then probes the ids directly below and above it.
TEST(DefaultErrorTexts, EveryIdHasItsTextAndOthersAreNotFound)
{
    // Ids 512 to 585 without a gap make 585 - 512 + 1 = 74 entries. A new error id needs a new
    // row, this count and the upper probe below changed together.
    ASSERT_EQ(ExpectedTexts.size(), 74u);
    for (const auto& [id, text] : ExpectedTexts) {
        EXPECT_EQ(GetDefaultErrorTexts().GetText(static_cast<std::uint16_t>(id)), text.c_str()) << id;
        // With no language text the description of an exception is the default text (512 aside).
        if (id != 512) {
            EXPECT_EQ(CBaseException(_bstr_t("L"), static_cast<std::uint16_t>(id), _bstr_t()).GetDescription(),
                      text.c_str())
                << id;
        }
    }
    // An id outside the table yields the marker text "_not_found_", neither an empty string nor an
    // exception. 511 and 586 are the nearest ids on either side, so an off-by-one in the range
    // shows here.
    EXPECT_EQ(GetDefaultErrorTexts().GetText(511), "_not_found_");
    EXPECT_EQ(GetDefaultErrorTexts().GetText(586), "_not_found_");
}

// Works on a table of its own. A new table already holds the default texts: 524 is found without
// being set, and replacing its neighbour 525 leaves it alone.
TEST(DefaultErrorTexts, SetTextInsertsAndReplaces)
{
    CDefaultErrorTextsImpl texts;
    texts.SetText(600, _bstr_t("new"));
    texts.SetText(525, _bstr_t("replaced"));
    EXPECT_EQ(texts.GetText(600), "new");
    EXPECT_EQ(texts.GetText(525), "replaced");
    EXPECT_EQ(texts.GetText(524), "Item was not found in the collection");
}

// Id 512 alone does not mean "no error": an exception built from a Win32 code or a caught text
// also has 512, yet is set. Callers have to ask IsSet().
TEST(BaseException, DefaultConstructedIsNotSet)
{
    const CBaseException e;
    EXPECT_FALSE(e.IsSet());
    EXPECT_EQ(e.GetErrorId(), 512);
    EXPECT_EQ(e.GetDescription().length(), 0u);
    EXPECT_EQ(e.GetLocation().length(), 0u);
}

// Runs the same double raise without and with a language text, because the text must change the
// description only, not the trace or the message.
TEST(BaseException, TraceAfterTwoRaisesIsNewestFirst)
{
    for (const bool withLanguageText : {false, true}) {
        // Nothing hands this table to the exceptions; they find it by themselves while it exists.
        // It is declared inside the loop body so that it outlives the description check at the end
        // of the pass and is gone before later tests expect default texts.
        dtmtest::MemoryLanguageTable language;
        if (withLanguageText)
            language.SetText(_bstr_t("ERROR_TEXT_525"), _bstr_t("Vom Zustandsautomaten abgelehnt"));
        CBaseException caught;
        try {
            try {
                try {
                    // The innermost throw supplies the id, the message and the oldest line of the
                    // trace. The two handlers around it add only locations.
                    throw CBaseException(_bstr_t("A::First (A:1)"), 525, _bstr_t("Configured -> Online"));
                } catch (CBaseException& e) {
                    // Raise puts its location in front of the trace and throws on. If it merely
                    // returned, the next handler would not run and the trace would end up without
                    // the C::Third line.
                    e.Raise(_bstr_t("B::Second (B:2)"));
                }
            } catch (CBaseException& e) {
                e.Raise(_bstr_t("C::Third (C:3)"));
            }
        } catch (const CBaseException& e) {
            // The copy is needed because the caught object ends with its handler, while the checks
            // come after it. They thereby also show that a copy keeps trace, message and id.
            caught = e;
        }
        EXPECT_TRUE(caught.IsSet());
        // Lines are separated by a newline with none at the end, and the place of the original
        // throw comes last.
        EXPECT_EQ(caught.GetLocation(), "C::Third (C:3)\nB::Second (B:2)\nA::First (A:1)");
        EXPECT_EQ(caught.GetMessage(), "Configured -> Online");
        EXPECT_EQ(caught.GetDescription(),
                  withLanguageText ? "Vom Zustandsautomaten abgelehnt" : "Operation rejected by the state machine");
    }
}

// One row for each way of building an exception, all at the same location, so that differences in
// the trace come from the constructor and not from the caller.
TEST(BaseException, ConstructorsFillIdMessageDescriptionAndTrace)
{
    com::ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
    // The COM setters take a non-const string pointer, so the literals need the cast.
    create->SetDescription(const_cast<LPOLESTR>(u"no such thing"));
    create->SetSource(const_cast<LPOLESTR>(u"Some.Server.1"));
    com::ComPtr<IErrorInfo> info;
    ASSERT_EQ(create.as(info), S_OK);
    // The last argument makes the error take a reference of its own. Without it, both the smart
    // pointer and the _com_error would release the same reference.
    const _com_error comError(E_FAIL, info.get(), true);

    // An exception built in advance next to the values it must give back.
    struct Case {
        const char* name;
        CBaseException exception;
        int id;
        std::string trace;
        std::string message;
        std::string description;
    };
    const _bstr_t here("X::Y (X:5)");
    // Two patterns show in the rows. Where the id names the kind of failure, as with 549 or 550,
    // the description is the text of that id and the message carries the particulars. A Win32 code
    // or caught text has no id of its own, so it gets 512 and supplies the description itself. The
    // adapter's own location is not taken over; its trace is the new location and a newline.
    // Wrapping a framework exception keeps id and message and puts the new location on top.
    const Case cases[] = {
        {"framework throw", CBaseException(here, 566, _bstr_t("gone")), 566, "X::Y (X:5)", "gone",
         "Connection aborted"},
        {"Win32 code", CBaseException(here, _bstr_t("opening"), win32::ERROR_ACCESS_DENIED), 512, "X::Y (X:5)",
         "opening", "Access is denied."},
        {"caught text", CBaseException(here, _bstr_t("Job collector was NULL!"), _bstr_t("m")), 512, "X::Y (X:5)", "m",
         "Job collector was NULL!"},
        {"COM error", CBaseException(here, comError), 549, "X::Y (X:5)",
         "Report:\nDescription: no such thing\nError Message: Unspecified error\nSource: Some.Server.1\n",
         "Caught COM wrapper exception"},
        {"standard exception", CBaseException(here, std::range_error("Value is out of range")), 550, "X::Y (X:5)",
         "Value is out of range", "Caught standard C++ exception"},
        {"adapter", CBaseException(here, TestAdapter()), 530, "X::Y (X:5)\n", "adapter says", "Function not found"},
        {"caught framework exception",
         CBaseException(CBaseException(_bstr_t("Old::Place (Old:1)"), 522, _bstr_t("s")), here), 522,
         "X::Y (X:5)\nOld::Place (Old:1)", "s", "Stream error"},
    };
    for (const auto& c : cases) {
        // Names the row in each failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.exception.IsSet());
        EXPECT_EQ(c.exception.GetErrorId(), c.id);
        EXPECT_EQ(c.exception.GetLocation(), c.trace.c_str());
        EXPECT_EQ(c.exception.GetMessage(), c.message.c_str());
        EXPECT_EQ(c.exception.GetDescription(), c.description.c_str());
    }
}

// The labels stay even when the error has no description or source, so the report has the same
// four lines in each case. The "Error Message" line comes from the result code alone.
TEST(BaseException, ReportOfComErrorWithoutErrorObjectHasEmptyLines)
{
    EXPECT_EQ(FormatComErrorReport(_com_error(E_POINTER)),
              "Report:\nDescription: \nError Message: Invalid pointer\nSource: \n");
}

// Publishes one exception twice, first for a registered class and then for none, and reads the
// thread's error object back after each call.
TEST(BaseException, SetErrorInfoAnswersTheResultAndPublishesTheText)
{
    constexpr CLSID classId = com::guid("{4B1D7C52-96E1-4A3E-9C55-0D2F7A3B6E01}");
    constexpr IID interfaceId = com::guid("{4B1D7C52-96E1-4A3E-9C55-0D2F7A3B6E02}");
    com::ClassRegistration registration;
    registration.clsid = classId;
    registration.description = "Test Class";
    registration.progId = "Osmarel.Test.1";
    registration.versionIndependentProgId = "Osmarel.Test";
    // The ProgId written here is what later appears as the source of the published error. The
    // module path need not exist, because the test never creates an object of the class.
    ASSERT_EQ(com::registerEntries(com::classEntries(registration), {{"%MODULE%", "/nonexistent/lib.so"}}), S_OK);

    const CBaseException e(_bstr_t("Job::Execute (Job:1)"), 563, _bstr_t("<FDT/>"));
    // The result is 0x80040000 plus the error id: 563 is 0x233, which gives 0x80040233.
    EXPECT_EQ(static_cast<std::uint32_t>(e.SetErrorInfo(classId, interfaceId)), 0x80040233u);

    IErrorInfo* raw = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &raw), S_OK);
    // GetErrorInfo hands its caller a reference. attach takes that one over without adding
    // another, and so raw may be reused further down without a release.
    const auto info = com::ComPtr<IErrorInfo>::attach(raw);
    // The error object is shared with info here, so the flag asks for an extra reference. The
    // description is the text of id 563; the message "<FDT/>" is not published as description.
    const _com_error published(FrameworkErrorResult(563), info.get(), true);
    EXPECT_EQ(published.Description(), "FDT communication error");
    EXPECT_EQ(published.Source(), "Osmarel.Test.1");
    GUID guid{};
    ASSERT_EQ(info->GetGUID(&guid), S_OK);
    // The interface id given to SetErrorInfo travels in the error object, which tells a client
    // which interface reported the error.
    EXPECT_EQ(guid, interfaceId);

    // Without a registered class there is no source; the result is the same.
    EXPECT_EQ(static_cast<std::uint32_t>(e.SetErrorInfo(GUID_NULL, GUID_NULL)), 0x80040233u);
    // Has to follow a new SetErrorInfo call, as fetching the error object also clears it for the
    // thread.
    ASSERT_EQ(GetErrorInfo(0, &raw), S_OK);
    // No flag this time: the _com_error takes over the reference in raw and releases it.
    const _com_error second(FrameworkErrorResult(563), raw);
    EXPECT_EQ(second.Source().length(), 0u);
    EXPECT_EQ(second.Description(), "FDT communication error");
}

// Covers the text form of a location and the shortening of a source path to its bare file name.
TEST(Location, FormatsMethodFileAndLine)
{
    EXPECT_EQ(FormatLocation(_bstr_t("CChannel::SetChannelId"), _bstr_t("Channel"), 42),
              "CChannel::SetChannelId (Channel:42)");
    // An empty method name is not treated specially, so the separating space stays at the front.
    EXPECT_EQ(FormatLocation(CallSite{"", "DTMBaseImpl", 7}), " (DTMBaseImpl:7)");
    // Checked at compile time, which also proves that the function can be used in constant
    // expressions. Folder and extension are dropped, and both slash and backslash count as
    // separators.
    static_assert(SourceFileName("/src/implementation/dtmbaselibrary/Channel.cpp") == "Channel");
    static_assert(SourceFileName("Win\\Path\\StateTracker.cpp") == "StateTracker");
    // Both statements must stay on one line, because __LINE__ and the macro have to see the same
    // line number.
    const int line = __LINE__; const _bstr_t here = DTM_LOCATION("T::M");
    EXPECT_EQ(here, ("T::M (BaseExceptionTest:" + std::to_string(line) + ")").c_str());
}

} // namespace
