// The set-station-address control on the offscreen platform against a recording DTM.
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/ui/Dantrevo/DantrevoTexts.h"
#include "implementation/ui/Dantrevo/SetAddressView.h"
#include "implementation/ui/Dantrevo/UICtrl.h"
#include "implementation/ui/common/tests/ControlTest.h"
#include "implementation/uiframework/controls/FdtControlBase.h"

#include <gtest/gtest.h>

using namespace dantrevo;

namespace {

// Opens the control anew for each test and keeps a pointer to its view; the DTM double records the
// calls it receives as text.
class DantrevoTest : public ui::test::ControlTest<CUICtrl> {
protected:
    void SetUp() override
    {
        // Set before OpenControl so that the control already finds this user level while opening.
        dtm->dtmInfo = u"<DTMInfo userLevel='maintenance' isPrivateDialogEnabled='1'/>";
        ASSERT_EQ(OpenControl(u"invoke-3"), S_OK);
        view = control->GetEditModel().GetView();
        // Drops the calls recorded while opening, so each test compares only the calls it caused
        // itself.
        dtm->Take();
    }
    void Choose(ui::CCustomComboBoxControl& box, const QString& address)
    {
        ui::test::Choose(box.GetComboBox(), address);
    }
    QPushButton* Set() { return Button(g_actionSet); }

    CSetAddressView* view = nullptr;
};

TEST_F(DantrevoTest, BothBoxesListEveryAddressAndSetSendsTheChosenPair)
{
    ASSERT_NE(view, nullptr);
    // Addresses 0 to 126, both ends included.
    EXPECT_EQ(view->GetOldBox().GetComboBox()->count(), 127);
    EXPECT_EQ(view->GetNewBox().GetComboBox()->count(), 127);
    // One chosen address is not enough: Set stays off until the second box is valid as well.
    EXPECT_FALSE(Set()->isEnabled());
    Choose(view->GetOldBox(), "5");
    EXPECT_FALSE(Set()->isEnabled());
    Choose(view->GetNewBox(), "7");
    ASSERT_TRUE(Set()->isEnabled());
    Set()->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"SetOnlineAddress 5 7"});
    // Sending switches Set off until the DTM's answer is notified.
    EXPECT_FALSE(Set()->isEnabled());
    // The DTM's answer shows and Set is enabled again.
    Notify(osmarel::g_notifySetOnlineAddressResult, u"Station address changed");
    EXPECT_EQ(view->GetStateText(), u"Station address changed");
    EXPECT_TRUE(Set()->isEnabled());
    // A new choice clears the answer; the same address in both boxes is allowed.
    Choose(view->GetNewBox(), "5");
    // The new address changed from 7 to 5, which is what makes Store clear the answer.
    EXPECT_EQ(view->GetStateText(), u"");
    EXPECT_TRUE(Set()->isEnabled());
    EXPECT_NE(uiframework::CFdtControlBase::ShownIconId(view->GetNewBox().GetIconWindow()),
              ui::CCustomComboBoxControl::kIconModified);
}

// Address 0 must count as a real choice: an untouched box has index -1 and an empty text, and the
// view's stored value starts at -1, so 0 is distinct from no choice.
TEST_F(DantrevoTest, BothBoxesOpenWithoutAChoiceAndSetEnablesOnTheFirstValidPair)
{
    for (ui::CCustomComboBoxControl* box : {&view->GetOldBox(), &view->GetNewBox()}) {
        EXPECT_EQ(box->GetComboBox()->currentIndex(), -1);
        EXPECT_EQ(box->GetComboBox()->currentText(), QString());
    }
    EXPECT_FALSE(Set()->isEnabled());
    Choose(view->GetOldBox(), "0");
    EXPECT_FALSE(Set()->isEnabled());
    Choose(view->GetNewBox(), "0");
    ASSERT_TRUE(Set()->isEnabled());
    Set()->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"SetOnlineAddress 0 0"});
}

TEST_F(DantrevoTest, CommunicationAndTheDtmStateDecideWhetherTheViewActs)
{
    Choose(view->GetOldBox(), "5");
    Choose(view->GetNewBox(), "7");
    struct Step {
        int32_t id;
        std::u16string text;
        bool enabled;
    };
    // The steps run on one view and build on each other, so their order matters. Connected is
    // expected to be disabled only because Configured came before it: that state is ignored and
    // the earlier answer stays. Placed after Online, the same message would leave everything
    // enabled.
    for (const Step& step : {Step{osmarel::g_notifyCommunicationReleased, u"", false},
                             Step{osmarel::g_notifyCommunicationEstablished, u"", true},
                             Step{1, u"<DTMInfo state='Configured'/>", false},
                             Step{1, u"<DTMInfo state='Connected'/>", false},
                             Step{1, u"<DTMInfo state='Online'/>", true}}) {
        Notify(step.id, step.text);
        SCOPED_TRACE(ui::test::Narrow(step.text) + " " + std::to_string(step.id));
        EXPECT_EQ(view->GetOldBox().IsEnabled(), step.enabled);
        EXPECT_EQ(view->GetNewBox().IsEnabled(), step.enabled);
        // The chosen pair 5 and 7 survives the disabled steps, so Set comes back without a new
        // choice.
        EXPECT_EQ(Set()->isEnabled(), step.enabled);
    }
}

// The list must hold exactly these two calls in click order, so closing the control afterwards
// adds none. The close request carries the invoke id given to OpenControl in SetUp.
TEST_F(DantrevoTest, CloseAndHelpReachTheDtmAndNothingIsDiscarded)
{
    Button(g_actionHelp)->click();
    Button(g_actionClose)->click();
    Close();
    EXPECT_EQ(dtm->Take(),
              (std::vector<std::string>{"OpenOnlineHelp /DTM_set_station_address.htm", "CloseRequest invoke-3"}));
}

} // namespace
