// The bus-parameter control on the offscreen platform against a recording DTM: what reaches the
// DTM for the user's choices and buttons, and what the page enables for each state.
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/ui/Ardelune/ArdeluneTexts.h"
#include "implementation/ui/Ardelune/ConfigView.h"
#include "implementation/ui/Ardelune/TabPage.h"
#include "implementation/ui/Ardelune/UICtrl.h"
#include "implementation/ui/common/tests/ControlTest.h"
#include "implementation/uiframework/controls/ChoiceControls.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

using namespace ardelune;
using ui::test::FakeOsmarelDtm;

namespace {

// Builds choices whose caption and value are the same number, both ends included: Range(0, 5)
// gives six entries, "0" to "5".
std::vector<std::pair<std::u16string, std::u16string>> Range(int first, int last)
{
    std::vector<std::pair<std::u16string, std::u16string>> choices;
    for (int i = first; i <= last; ++i) {
        const auto text = QString::number(i).toStdU16String();
        choices.emplace_back(text, text);
    }
    return choices;
}

// Opens the real control on a fake DTM that records the calls it receives. Tests act on the page's
// widgets and compare the list returned by Take, which also empties it.
class ArdeluneTest : public ui::test::ControlTest<CUICtrl> {
protected:
    // Each parameter is a current value with its choices, set before the control opens because
    // opening reads them.
    ArdeluneTest()
    {
        dtm->dtmInfo = u"<DTMInfo userLevel='planningEngineer' isPrivateDialogEnabled='1'/>";
        dtm->texts[std::u16string(g_keyScanRangeRefused)] = u"Begin above end";
        dtm->parameters[0] = {u"CP1", {{u"CP1", u"CP1"}}};
        dtm->parameters[1] = {u"1", Range(0, 5)};
        // Caption and value differ here, so a test can tell that the page shows "1.5 MBit/s" but
        // sends the value behind a caption.
        dtm->parameters[2] = {u"1500", {{u"9.6 kBit/s", u"9600"}, {u"1.5 MBit/s", u"1500"}}};
        dtm->parameters[3] = {u"126", {{u"126", u"126"}, {u"30", u"30"}}};
        // Gives each timing parameter its own value, ten times its id: 4 holds "40" and 11 holds
        // "110".
        for (long id = 4; id <= 11; ++id)
            dtm->parameters[id] = {QString::number(id * 10).toStdU16String(), {}};
        dtm->parameters[12] = {u"0", {}};
        dtm->parameters[13] = {u"0", Range(0, 30)};
        dtm->parameters[14] = {u"30", Range(0, 30)};
    }

    // Returns void because the ASSERT macros leave a function with a plain return.
    void Open()
    {
        ASSERT_EQ(OpenControl(u"invoke-1"), S_OK);
        auto* tab = control->GetEditModel().GetTabPage();
        ASSERT_NE(tab, nullptr);
        page = tab->GetPage();
        ASSERT_NE(page, nullptr);
        // Drops the calls made while opening, so a test sees just those its own actions cause.
        dtm->Take();
    }

    // Picks the entry with that caption in the combo box of a value item, as the user does.
    void Choose(int item, const QString& caption)
    {
        ui::test::Choose(qobject_cast<QComboBox*>(page->GetItem(item)), caption);
    }
    // Timing values are locked by read-only and not by disabling, so this asks the line edit. The
    // item must be a QLineEdit, or the cast gives null.
    bool NumericWritable(int item) { return !qobject_cast<QLineEdit*>(page->GetItem(item))->isReadOnly(); }

    CConfigView* page = nullptr;
};

TEST_F(ArdeluneTest, OpeningReadsEveryParameterAndBuildsTheButtons)
{
    Open();
    // At least one read is asked for, not exactly one, as a refresh may read a value again. The
    // ids sample each kind of parameter, with both ends of the timing block 4 to 11.
    for (long id : {0L, 1L, 2L, 3L, 4L, 11L, 12L, 13L, 14L})
        EXPECT_GE(dtm->reads[id], 1) << id;
    EXPECT_EQ(qobject_cast<QComboBox*>(page->GetItem(206))->currentText(), "1.5 MBit/s");
    // Item 215 shows parameter 4, which the fixture set to 4 * 10.
    EXPECT_EQ(qobject_cast<QLineEdit*>(page->GetItem(215))->text(), "40");
    for (int id = 1; id <= 5; ++id)
        ASSERT_NE(Button(id), nullptr) << id;
    EXPECT_TRUE(Button(g_actionOk)->isEnabled());
    EXPECT_FALSE(Button(g_actionApply)->isEnabled());
    EXPECT_TRUE(Button(g_actionHelp)->isEnabled());
    EXPECT_TRUE(NumericWritable(215));
}

TEST_F(ArdeluneTest, ScanRangeWithEndBelowBeginIsRefusedBeforeAnythingIsWritten)
{
    Open();
    Choose(242, "20");
    // Begin 20 is not above the end of 30, so the pair is written although just one bound changed.
    EXPECT_EQ(dtm->Take(), (std::vector<std::string>{"Set 13 20", "Set 14 30"}));
    Choose(243, "10");
    // End 10 lies below begin 20: nothing may reach the DTM, and the refusal text has to appear on
    // the control that was changed.
    EXPECT_TRUE(dtm->Take().empty());
    auto* end = dynamic_cast<uiframework::CFdtComboBoxControl*>(page->FindControl(243));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetSemanticError(), u"Begin above end");
    // Begin equal to end is a range of one address.
    Choose(243, "20");
    EXPECT_EQ(dtm->Take(), (std::vector<std::string>{"Set 13 20", "Set 14 20"}));
}

TEST_F(ArdeluneTest, ARefusedValueCarriesTheDtmsAnswerToTheControl)
{
    Open();
    // The fake now refuses parameter 1, which item 209 edits. The answer travels back through
    // SetParameter and the event's Reject to the combo box.
    dtm->refusals[1] = u"Address in use";
    Choose(209, "4");
    auto* address = dynamic_cast<uiframework::CFdtComboBoxControl*>(page->FindControl(209));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->GetSemanticError(), u"Address in use");
}

TEST_F(ArdeluneTest, AutodetectionBlinksUntilStoppedOrEndedByTheDtm)
{
    Open();
    qobject_cast<QPushButton*>(page->GetItem(g_itemStart))->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"StartAutoDetectBusParameter"});
    EXPECT_TRUE(page->IsBlinking());
    EXPECT_FALSE(page->GetItem(g_itemActivity)->isHidden());
    EXPECT_FALSE(page->GetItem(g_itemStart)->isEnabled());
    EXPECT_FALSE(page->GetItem(g_itemUseStandard)->isEnabled());
    EXPECT_TRUE(page->GetItem(g_itemStop)->isEnabled());
    EXPECT_FALSE(Button(g_actionCancel)->isEnabled());
    EXPECT_FALSE(Button(g_actionDefaults)->isEnabled());
    const bool phase = page->GetBlinkPhase();
    // The timer handler is called directly, so the test does not wait for a real tick; one call
    // must flip the phase.
    page->OnTimer();
    EXPECT_NE(page->GetBlinkPhase(), phase);

    qobject_cast<QPushButton*>(page->GetItem(g_itemStop))->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"StopAutoDetectBusParameter"});
    EXPECT_FALSE(page->IsBlinking());
    EXPECT_TRUE(page->GetItem(g_itemActivity)->isHidden());
    EXPECT_TRUE(page->GetItem(g_itemStart)->isEnabled());
    EXPECT_TRUE(Button(g_actionCancel)->isEnabled());
    EXPECT_TRUE(Button(g_actionDefaults)->isEnabled());

    // The DTM ends a detection by itself: nothing is sent back.
    qobject_cast<QPushButton*>(page->GetItem(g_itemStart))->click();
    // The start call is taken off the list first, so the empty list below proves that the
    // notification sent no stop request.
    dtm->Take();
    Notify(osmarel::g_notifyAutoDetectionEnded);
    EXPECT_FALSE(page->IsBlinking());
    EXPECT_FALSE(page->IsAutodetectRunning());
    EXPECT_TRUE(dtm->Take().empty());
}

TEST_F(ArdeluneTest, ReleasingDuringADetectionStopsItThenDiscards)
{
    Open();
    qobject_cast<QPushButton*>(page->GetItem(g_itemStart))->click();
    dtm->Take();
    VARIANT_BOOL released = VARIANT_FALSE;
    ASSERT_EQ(control.Close(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
    // The discard is recorded first because CUICtrl::PrepareToRelease drops the edits before it
    // calls the base release; the stop comes from the edit model's own PrepareToRelease.
    EXPECT_EQ(dtm->Take(), (std::vector<std::string>{"DiscardBusParameters true", "StopAutoDetectBusParameter"}));
}

// Whole call lists are compared, so a close request after S_FALSE or E_FAIL would fail the test.
// S_FALSE is the telling case, being a success code that still must not close.
TEST_F(ArdeluneTest, OkClosesOnlyAfterTheDtmTookTheEdits)
{
    struct Case {
        HRESULT apply;
        std::vector<std::string> calls;
    };
    for (const Case& c : {Case{S_OK, {"ApplyBusParameters", "CloseRequest invoke-1"}},
                          Case{S_FALSE, {"ApplyBusParameters"}}, Case{E_FAIL, {"ApplyBusParameters"}}}) {
        // Each case gets a freshly opened control and closes it at the end, so no state is carried
        // over from the case before.
        Open();
        dtm->applyResult = c.apply;
        Button(g_actionOk)->click();
        EXPECT_EQ(dtm->Take(), c.calls) << c.apply;
        Close();
    }
}

TEST_F(ArdeluneTest, ButtonsCancelHelpAndDefaultsReachTheDtm)
{
    Open();
    Button(g_actionDefaults)->click();
    Button(g_actionHelp)->click();
    Button(g_actionCancel)->click();
    // One list covers all three clicks and so also checks the order within Cancel: discard first,
    // then the close request with the id the control was opened with.
    EXPECT_EQ(dtm->Take(), (std::vector<std::string>{"RefreshBusParameter", "OpenOnlineHelp /DTM_config_busprm.htm",
                                                     "DiscardBusParameters true", "CloseRequest invoke-1"}));
}

TEST_F(ArdeluneTest, StandardParametersLockTheTimingAndFollowTheBaudRate)
{
    Open();
    qobject_cast<QCheckBox*>(page->GetItem(g_itemUseStandard))->click();
    // Switching on asks the DTM to refresh its parameters before parameter 12 is set; switching
    // off further down sends just the new value.
    EXPECT_EQ(dtm->Take(), (std::vector<std::string>{"RefreshBusParameter", "Set 12 1"}));
    EXPECT_FALSE(NumericWritable(215));
    EXPECT_FALSE(page->GetItem(212)->isEnabled());  // highest station address
    EXPECT_TRUE(page->GetItem(206)->isEnabled());
    EXPECT_FALSE(page->GetItem(g_itemStart)->isEnabled());
    Choose(206, "9.6 kBit/s");
    // With standard parameters on, a new baud rate is followed by a refresh request, since the
    // timing depends on the rate. The value 9600 is sent, not the caption.
    EXPECT_EQ(dtm->Take(), (std::vector<std::string>{"Set 2 9600", "RefreshBusParameter"}));
    qobject_cast<QCheckBox*>(page->GetItem(g_itemUseStandard))->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"Set 12 0"});
    EXPECT_TRUE(NumericWritable(215));
}

// Standard parameters keep all eight timing values (ids 4 to 11) read-only and the highest station
// address disabled, from the opening on and through every refresh the DTM asks for.
TEST_F(ArdeluneTest, StandardParametersKeepEveryTimingValueReadOnly)
{
    // Set before opening, so the first check covers a lock that comes from the value read and not
    // from a click on the box.
    dtm->parameters[12] = {u"1", {}};
    Open();
    // The items of parameters 4 to 11, three apart: 215 + 7 * 3 = 236.
    const std::vector<int> timing{215, 218, 221, 224, 227, 230, 233, 236};
    // The trace adds the step's name to a failure, as the same checks run after each step.
    auto expectLocked = [&](const char* after) {
        SCOPED_TRACE(after);
        for (int item : timing)
            EXPECT_FALSE(NumericWritable(item)) << item;
        EXPECT_FALSE(page->GetItem(212)->isEnabled());
    };
    expectLocked("opening");
    Notify(osmarel::g_notifyTimingChanged);
    expectLocked("timing changed");
    Notify(osmarel::g_notifyBusParametersDetected);
    expectLocked("parameters detected");
    Notify(osmarel::g_notifyCommunicationEstablished);
    // The lock is checked once communication is released again, to show that the round trip does
    // not leave the fields writable.
    Notify(osmarel::g_notifyCommunicationReleased);
    expectLocked("communication released");
    Choose(206, "9.6 kBit/s");
    expectLocked("baud rate chosen");
    // Clicking the box off must free all the fields again, which shows that the standard setting
    // was what held them locked.
    qobject_cast<QCheckBox*>(page->GetItem(g_itemUseStandard))->click();
    for (int item : timing)
        EXPECT_TRUE(NumericWritable(item)) << item;
    EXPECT_TRUE(page->GetItem(212)->isEnabled());
}

TEST_F(ArdeluneTest, F1InThePageOpensTheHelpOfTheBusParameters)
{
    Open();
    QWidget* field = page->GetItem(215);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F1);
    // The key press on a field must open the same topic as the Help button; CEditModel::ShowHelp
    // ignores the view and context ids it is given.
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"OpenOnlineHelp /DTM_config_busprm.htm"});
}

} // namespace
