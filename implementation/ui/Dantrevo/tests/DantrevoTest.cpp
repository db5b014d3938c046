// The set-station-address control on the offscreen platform against a recording DTM.
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/ui/Dantrevo/DantrevoTexts.h"
#include "implementation/ui/Dantrevo/SetAddressView.h"
#include "implementation/ui/Dantrevo/UICtrl.h"
#include "implementation/ui/common/tests/FakeOsmarelDtm.h"
#include "implementation/uiframework/controls/FdtControlBase.h"
#include "implementation/uiframework/frame/ActionArea.h"
#include "platform/com/VariantT.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

using namespace dantrevo;
using ui::test::FakeOsmarelDtm;

namespace {

constexpr char16_t kFunctionCall[] =
    u"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><FunctionCall functionId='1'/></FDT>";

class DantrevoTest : public ::testing::Test {
protected:
    DantrevoTest()
    {
        dtmObject = com::makeObject<FakeOsmarelDtm>();
        dtm = static_cast<FakeOsmarelDtm*>(dtmObject.get());
        dtm->dtmInfo = u"<DTMInfo userLevel='maintenance' isPrivateDialogEnabled='1'/>";
        control = com::makeObject<CUICtrl>();
        ctrl = static_cast<CUICtrl*>(control.get());
        _bstr_t invoke(u"invoke-3");
        _bstr_t call(kFunctionCall);
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(control->Init(invoke.GetBSTR(), call.GetBSTR(), dtmObject.get(), &result), S_OK);
        view = ctrl->GetEditModel().GetView();
        dtm->Take();
    }
    ~DantrevoTest() override
    {
        VARIANT_BOOL released = VARIANT_FALSE;
        control->PrepareToRelease(&released);
    }
    void Choose(ui::CCustomComboBoxControl& box, const QString& address)
    {
        QComboBox* combo = box.GetComboBox();
        const int index = combo->findText(address);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    QPushButton* Set() { return ctrl->GetActionAreaWindow()->FindButton(g_actionSet); }
    void Notify(int32_t id, const std::u16string& text = {})
    {
        _variant_t data(_bstr_t(text.c_str()));
        ASSERT_EQ(static_cast<IUpdateUI*>(ctrl)->UpdateUI(id, data), S_OK);
    }

    com::ComPtr<IDTMBaseServices> dtmObject;
    FakeOsmarelDtm* dtm = nullptr;
    com::ComPtr<IDtmActiveXControl> control;
    CUICtrl* ctrl = nullptr;
    CSetAddressView* view = nullptr;
};

TEST_F(DantrevoTest, BothBoxesListEveryAddressAndSetSendsTheChosenPair)
{
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetOldBox().GetComboBox()->count(), 127);
    EXPECT_EQ(view->GetNewBox().GetComboBox()->count(), 127);
    EXPECT_FALSE(Set()->isEnabled());
    Choose(view->GetOldBox(), "5");
    EXPECT_FALSE(Set()->isEnabled());
    Choose(view->GetNewBox(), "7");
    ASSERT_TRUE(Set()->isEnabled());
    Set()->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"SetOnlineAddress 5 7"});
    EXPECT_FALSE(Set()->isEnabled());
    // The DTM's answer shows and Set is enabled again.
    Notify(osmarel::g_notifySetOnlineAddressResult, u"Station address changed");
    EXPECT_EQ(view->GetStateText(), u"Station address changed");
    EXPECT_TRUE(Set()->isEnabled());
    // A new choice clears the answer; the same address in both boxes is allowed.
    Choose(view->GetNewBox(), "5");
    EXPECT_EQ(view->GetStateText(), u"");
    EXPECT_TRUE(Set()->isEnabled());
    EXPECT_NE(uiframework::CFdtControlBase::ShownIconId(view->GetNewBox().GetIconWindow()),
              ui::CCustomComboBoxControl::kIconModified);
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
    for (const Step& step : {Step{osmarel::g_notifyCommunicationReleased, u"", false},
                             Step{osmarel::g_notifyCommunicationEstablished, u"", true},
                             Step{1, u"<DTMInfo state='Configured'/>", false},
                             Step{1, u"<DTMInfo state='Connected'/>", false},
                             Step{1, u"<DTMInfo state='Online'/>", true}}) {
        Notify(step.id, step.text);
        SCOPED_TRACE(ui::test::Narrow(step.text) + " " + std::to_string(step.id));
        EXPECT_EQ(view->GetOldBox().IsEnabled(), step.enabled);
        EXPECT_EQ(view->GetNewBox().IsEnabled(), step.enabled);
        EXPECT_EQ(Set()->isEnabled(), step.enabled);
    }
}

TEST_F(DantrevoTest, CloseAndHelpReachTheDtmAndNothingIsDiscarded)
{
    ctrl->GetActionAreaWindow()->FindButton(g_actionHelp)->click();
    ctrl->GetActionAreaWindow()->FindButton(g_actionClose)->click();
    VARIANT_BOOL released = VARIANT_FALSE;
    control->PrepareToRelease(&released);
    EXPECT_EQ(dtm->Take(),
              (std::vector<std::string>{"OpenOnlineHelp /DTM_set_station_address.htm", "CloseRequest invoke-3"}));
}

} // namespace
