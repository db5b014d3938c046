// The DTM's notifications to its frame: one frame call each, failures logged, the save and audit
// requests answered by VARIANT_TRUE only, scan responses routed by document and FDT version, the
// load notifications with their data-set step, and the extension events reaching a view control.
#include "implementation/dtmbaselibrary/IPersistence.h"
#include "implementation/dtmbaselibrary/base/DTMBaseTexts.h"
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

namespace {

using basetest::BaseTest;
using basetest::StubDevice;
using basetest::TestModule;
using fdtframe::FdtVersion;
using fdtframe::FrameScript;

// Fixture on an initialized DTM. A test describes the frame in a FrameScript, attaches it through
// Frame(), calls Signal methods on dtm and compares the frame's call log with what should have
// arrived. The script decides which interfaces are refused, which calls fail and what is answered,
// and setScript replaces those answers later on the same frame, whose log runs on.
class NotificationTest : public basetest::InitializedDtmTest {
protected:
    // Gives the DTM the FDT version the script names, 1 for Fdt121 and 0 otherwise, and then
    // attaches the frame, so both sides agree on the version before the first notification. The
    // log is handed back empty, which lets tests count calls from zero.
    fdtframe::Frame* Frame(FrameScript script)
    {
        // The version has to be read here, because the script is moved into the frame on the next
        // line.
        dtm.SetFdtVersion(script.version == FdtVersion::Fdt121 ? 1 : 0);
        auto* frame = MakeFrame(dtm, std::move(script));
        frame->log().clear(); // the schema folder asked for with the container
        return frame;
    }
};

// This document and the next carry the same station and differ only in root element and namespace,
// so a difference in routing comes from those and not from the content.
const char* const kTopologyScan =
    "<TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml'><Station address='3'/></TopologyScan>";
const char* const kScanIdentification =
    "<ScanIdentification xmlns='x-schema:DTMScanIdentSchema.xml'><Station address='3'/></ScanIdentification>";

// Pins the constant to the character, since a lost tab is invisible in an editor. Counting from
// the end, 204 - 23 = 181, so the second run of eight tabs covers positions 181 to 188 and 15
// characters follow it.
TEST_F(NotificationTest, TheEmptyTopologyScanIs204Characters)
{
    const std::string text = DTMBaseTexts::EmptyTopologyScan;
    EXPECT_EQ(text.size(), 204u);
    EXPECT_EQ(text.substr(21, 8), std::string(8, '\t'));
    EXPECT_EQ(text.substr(text.size() - 23, 8), std::string(8, '\t'));
}

// One row of the routing table. When expectedMethod is null the loop moves on before reading
// empty, so that flag has no effect in such a row.
struct ScanCase {
    const char* name;
    FdtVersion version;
    bool refusesScanEvents;
    const char* response;
    const char* expectedMethod; // null: nothing sent
    bool empty;                 // the empty TopologyScan instead of the response
};

// A topology scan goes to IDtmEvents under both versions. Any other text in the table, XML or not,
// goes unchanged to IDtmScanEvents on a 1.2.1 frame, while a 1.2 frame gets the empty topology
// scan in its place. A 1.2.1 frame that refuses IDtmScanEvents gets nothing; there is no fallback
// to the older interface.
TEST_F(NotificationTest, ScanResponsesAreRoutedByDocumentAndFdtVersion)
{
    const ScanCase cases[] = {
        {"topology scan to a 1.2.1 frame", FdtVersion::Fdt121, false, kTopologyScan, "IDtmEvents::OnScanResponse", false},
        {"identification to a 1.2.1 frame", FdtVersion::Fdt121, false, kScanIdentification,
         "IDtmScanEvents::OnScanResponse", false},
        {"not XML to a 1.2.1 frame", FdtVersion::Fdt121, false, "no <xml", "IDtmScanEvents::OnScanResponse", false},
        {"topology scan to a 1.2 frame", FdtVersion::Fdt12, false, kTopologyScan, "IDtmEvents::OnScanResponse", false},
        {"identification to a 1.2 frame", FdtVersion::Fdt12, false, kScanIdentification, "IDtmEvents::OnScanResponse",
         true},
        {"not XML to a 1.2 frame", FdtVersion::Fdt12, false, "no <xml", "IDtmEvents::OnScanResponse", true},
        {"identification to a 1.2.1 frame without scan events", FdtVersion::Fdt121, true, kScanIdentification, nullptr,
         false},
    };
    for (const ScanCase& row : cases) {
        SCOPED_TRACE(row.name);
        FrameScript script;
        script.version = row.version;
        if (row.refusesScanEvents)
            script.refused.insert("IDtmScanEvents");
        // Each row attaches its own frame and sets the version again, so the single call counted
        // below belongs to this row alone.
        auto* frame = Frame(script);
        dtm.SignalScanResponse(_bstr_t(u"scan1"), _bstr_t(row.response));
        const auto calls = frame->log().calls();
        if (row.expectedMethod == nullptr) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        // Guards calls[0]. A failure ends the whole test, so the rows after it do not run.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, row.expectedMethod);
        const std::string sent = row.empty ? DTMBaseTexts::EmptyTopologyScan : row.response;
        EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"scan1", sent}));
    }
}

// No frame is attached here. Both requests must then answer false, which a caller can't tell from
// a refusal, and the scan response is dropped without an error entry.
TEST_F(NotificationTest, WithoutAFrameNothingIsSentAndTheRequestsAnswerNo)
{
    EXPECT_FALSE(dtm.SignalSaveRequest());
    EXPECT_FALSE(dtm.SignalAuditTrailTransaction(true));
    dtm.SignalScanResponse(_bstr_t(u"scan1"), _bstr_t(kScanIdentification));
    // This check has to come before SignalError, which is expected to add an entry of level 1
    // itself.
    for (const basetest::Entry& entry : logger_.entries())
        EXPECT_NE(entry.level, 1) << entry.text;
    // An error text nobody could be told is kept in the log.
    dtm.SignalError(_bstr_t(u"text"));
    const auto kept = logger_.withText("text");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].level, 1);
}

TEST_F(NotificationTest, TheSaveAndAuditRequestsCountOnlyVariantTrue)
{
    FrameScript script;
    script.saveAnswer = VARIANT_FALSE;
    // VARIANT_TRUE is -1, so 1 is nonzero and still means no. Testing the answer against
    // VARIANT_FALSE instead would let the transaction start and break the expectation below.
    script.startTransactionAnswer = 1;
    auto* frame = Frame(script);
    EXPECT_FALSE(dtm.SignalSaveRequest());
    const auto refused = logger_.withText("SaveRequest was not accepted!");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].level, 1);
    EXPECT_EQ(refused[0].details, "");
    EXPECT_FALSE(dtm.SignalAuditTrailTransaction(true));
    const auto start = logger_.withText("OnStartTransaction failed!");
    ASSERT_EQ(start.size(), 1u);
    // The call itself was not scripted to fail, only its answer was no, so the details read 0. The
    // refused save above logs empty details instead.
    EXPECT_EQ(start[0].details, "0");

    // The default script accepts both requests. The log is not cleared, so the two save requests
    // counted below are the refused one and the accepted one.
    frame->setScript({});
    EXPECT_TRUE(dtm.SignalSaveRequest());
    // False ends the transaction where true starts one, so this call must arrive as
    // OnEndTransaction.
    EXPECT_TRUE(dtm.SignalAuditTrailTransaction(false));
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::SaveRequest").size(), 2u);
    EXPECT_EQ(frame->log().callsOf("IDtmAuditTrailEvents::OnEndTransaction").size(), 1u);
}

// The calls are compared by position, which checks their order as well as their content. Boolean
// arguments appear in the log as VARIANT_BOOL numbers, so true reads -1.
TEST_F(NotificationTest, EachNotificationIsOneFrameCallAndAFailureIsLoggedWithItsHResult)
{
    FrameScript script;
    // A failing call is still recorded by the frame, so six calls are expected although the last
    // one fails.
    script.failures["IDtmEvents::OnProgress"] = E_FAIL;
    auto* frame = Frame(script);
    dtm.SignalParameterChanged();
    dtm.SignalFunctionFinished(_bstr_t(u"inv1"), true);
    dtm.SignalApplicationClosed(_bstr_t(u"inv2"));
    dtm.SignalError(_bstr_t(u"broken"));
    dtm.SignalOnlineStateChanged(true);
    dtm.SignalProgress(_bstr_t(u"Scan"), 40, true);

    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"IDtmEvents::OnParameterChanged", {"System/Tag", ""}},
        {"IDtmEvents::OnInvokedFunctionFinished", {"inv1", "-1"}},
        {"IDtmEvents::OnApplicationClosed", {"inv2"}},
        {"IDtmEvents::OnErrorMessage", {"System/Tag", "broken"}},
        {"IDtmEvents::OnOnlineStateChanged", {"System/Tag", "-1"}},
        {"IDtmEvents::OnProgress", {"System/Tag", "Scan", "40", "-1"}},
    };
    const auto calls = frame->log().calls();
    // The loop indexes expected by the number of logged calls, so the sizes must agree before it
    // runs.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t index = 0; index < calls.size(); ++index) {
        EXPECT_EQ(calls[index].method, expected[index].first);
        EXPECT_EQ(calls[index].arguments, expected[index].second);
    }
    const auto failed = logger_.withText("OnProgress failed!");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, 1);
    // HRESULTs are logged as signed decimals: E_FAIL is 0x80004005, which read as a signed 32-bit
    // number is -2147467259.
    EXPECT_EQ(failed[0].details, "-2147467259");
    EXPECT_EQ(failed[0].component, "TAG");
    // The text searched for stops at the colon, so whatever follows it in the location may change
    // without breaking the test.
    EXPECT_NE(failed[0].location.find("CDTMBaseImpl::SignalProgress (DTMBaseImpl:"), std::string::npos);
}

// A data-set object that cannot be written.
class UnwritableObject : public IPersistence {
public:
    void ReadFromXML(const _bstr_t&) override {}
    _bstr_t WriteToXML() override { throw std::runtime_error("disk full"); }
    // Reports a change at all times, because a publish that asks for a save skips a clean data set
    // in which nothing is modified and WriteToXML would then not be reached.
    bool IsModified() override { return true; }
    void ResetModified() override {}
};

TEST_F(NotificationTest, AFinishedUploadMarksTheDataSetLoadedAndPublishesIt)
{
    auto* frame = Frame({});
    // The data set is published under a lock (a publish that asks to save needs one), which an
    // FDT 1.2.1 frame grants a configured DTM.
    dtm.SetState(DtmState::Configured, true, _bstr_t());
    ASSERT_TRUE(dtm.GetPersistenceManager().LockDataSet());
    auto* control = AddControl(dtm, u"Ctl.Prog", u"inv1");
    // Sets the flag the upload has to clear. The control is already open, so this change is the
    // first fragment it receives.
    dtm.SetIsModifiedInDevice(true);
    dtm.SignalUploadFinished(_bstr_t(u"up1"), true);
    // 3 is the state the control sees as allDataLoaded in the last fragment below.
    EXPECT_EQ(dtm.GetDataSetState(), 3);
    EXPECT_FALSE(dtm.GetIsModifiedInDevice());
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnUploadFinished")[0].arguments, (std::vector<std::string>{"up1", "-1"}));
    // The publish asks the frame to save the changed data set.
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::SaveRequest").size(), 1u);
    const std::vector<std::string> expected = {"<DTMInfo modifiedInDevice='1' />", "<DTMInfo modifiedInDevice='0' />",
                                               "<DTMInfo dataSetState='allDataLoaded' />"};
    // The order matters: the device flag is cleared before the new data-set state is announced.
    EXPECT_EQ(TextsOf(control, expected.size()), expected);

    // A failed download leaves the data set alone and is still announced.
    dtm.SignalDownloadFinished(_bstr_t(u"down1"), false);
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnDownloadFinished")[0].arguments,
              (std::vector<std::string>{"down1", "0"}));
    // Still the one request from the upload, so the failed download published nothing.
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::SaveRequest").size(), 1u);
}

TEST_F(NotificationTest, ADataSetThatCannotBePublishedIsLoggedAndTheFrameHearsOfAFailedLoad)
{
    UnwritableObject unwritable;
    dtm.GetPersistenceManager().AddPersistence(&unwritable);
    auto* frame = Frame({});
    dtm.SetState(DtmState::Configured, true, _bstr_t());
    ASSERT_TRUE(dtm.GetPersistenceManager().LockDataSet());
    // The caller reports success, but the publish throws. The exception is caught and logged
    // inside the DTM, and the frame is told 0 instead of -1, so a load counts as finished only
    // once its data could be published.
    dtm.SignalDownloadFinished(_bstr_t(u"down1"), true);
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnDownloadFinished")[0].arguments,
              (std::vector<std::string>{"down1", "0"}));
    const auto caught = logger_.withText("C++ Exception");
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].details, "disk full");
    // Writing comes before the save request, so a data set that can't be written is not offered to
    // the frame for saving.
    EXPECT_TRUE(frame->log().callsOf("IFdtContainer::SaveRequest").empty());
}

TEST_F(NotificationTest, ExtensionEventsReachTheFrameAndTheOpenViewControl)
{
    // A second open control under another ProgID. It must stay without notifications, which shows
    // that extension events go to one particular control and are not broadcast.
    auto* other = AddControl(dtm, u"Ctl.Prog", u"inv1");
    auto* view = AddControl(dtm, u"DTMVantriselUI.VantriselView", u"inv2");
    FrameScript script;
    // A default script leaves the extension refused, as the setScript({}) further down relies on.
    // Emptying the set makes this frame offer it.
    script.refused.clear();
    script.failures["IFdtFrameExtension::OnExtensionEvent3"] = E_FAIL;
    auto* frame = Frame(script);
    dtm.SignalExtensionEvent1(_bstr_t(u"a1"), _bstr_t(u"b1"));
    dtm.SignalExtensionEvent3(_bstr_t(u"a3"), _bstr_t(u"b3"));
    dtm.SignalExtensionEvent4(_bstr_t(u"a4"), _bstr_t(u"b4"));

    const auto calls = frame->log().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "IFdtFrameExtension::OnExtensionEvent1");
    EXPECT_EQ(calls[1].method, "IFdtFrameExtension::OnExtensionEvent3");
    EXPECT_EQ(calls[2].method, "IFdtFrameExtension::OnExtensionEvent4");
    EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{"a4", "b4"}));
    // The view control gets the second texts with id 3, also when the frame's call failed.
    EXPECT_EQ(TextsOf(view, 3), (std::vector<std::string>{"b1", "b3", "b4"}));
    for (const auto& notification : view->notifications())
        EXPECT_EQ(notification.id, 3);
    EXPECT_TRUE(other->notifications().empty());

    // A frame without the extension: neither the frame nor the control hears of it.
    frame->setScript({});
    frame->log().clear();
    dtm.SignalExtensionEvent1(_bstr_t(u"a1"), _bstr_t(u"b5"));
    EXPECT_TRUE(frame->log().calls().empty());
    // The count stays at three, so b5 was not delivered: the control depends on the frame having
    // the extension, though not on the frame's call succeeding.
    EXPECT_EQ(TextsOf(view, 3).size(), 3u);
}

} // namespace
