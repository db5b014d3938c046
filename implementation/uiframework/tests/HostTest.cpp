#include "implementation/uiframework/core/EditModelBase.h"
#include "implementation/uiframework/frame/ActionArea.h"
#include "implementation/uiframework/frame/FdtActiveXImpl.h"
#include "implementation/uiframework/frame/FdtSplitterWindow.h"
#include "implementation/uiframework/frame/IdentificationArea.h"
#include "implementation/uiframework/frame/NavigationArea.h"
#include "implementation/uiframework/frame/StatusArea.h"
#include "implementation/uiframework/frame/ToolbarArea.h"
#include "implementation/uiframework/tests/FakeDtm.h"
#include "platform/com/Apartment.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/VariantT.h"
#include "platform/com/qt/QtApartment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <thread>

using namespace uiframework;
using uiframework::test::FakeDtm;

namespace {

constexpr char16_t kProgId[] = u"ZxTest.UICtrl";
constexpr char16_t kFunctionCall[] =
    u"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><FunctionCall functionId='1'/></FDT>";
constexpr char16_t kStatus[] = u"<DTMInfo name='ZX-1' deviceDescription='Head station' state='Online' "
                               u"dataSetState='validModified' userLevel='operator' isPrivateDialogEnabled='1'/>";

class TestEditModel : public CEditModelBase {
public:
    void Setup() override
    {
        ++setups;
        controller_->GetActionArea()->AddButton(1, GetText(u"BUTTON_LABEL_OK"), false);
    }
    void UpdateUI(int32_t id, const std::u16string&) override
    {
        notified.push_back(id);
        notifiedOnThread = std::this_thread::get_id();
    }
    bool CanClose() override { return canClose; }
    int setups = 0;
    std::vector<int32_t> notified;
    std::thread::id notifiedOnThread;
    bool canClose = true;
    IUIController* controller() const { return controller_; }
};

class TestCtrl : public CFdtActiveXImpl {
public:
    using Interfaces = com::InterfaceMap<IDtmActiveXControl, com::As<IDispatch, IDtmActiveXControl>, IUpdateUI,
                                         IQtControlWindow>;
    TestCtrl() : CFdtActiveXImpl(kProgId) { SetEditModel(&model); }
    TestEditModel model;

protected:
    ~TestCtrl() override = default;
};

class HostTest : public ::testing::Test {
protected:
    HostTest()
    {
        dtmObject = com::makeObject<FakeDtm>();
        dtm = static_cast<FakeDtm*>(dtmObject.get());
        dtm->dtmInfo = kStatus;
        dtm->texts[u"BUTTON_LABEL_OK"] = u"OK";
        control = com::makeObject<TestCtrl>();
        ctrl = static_cast<TestCtrl*>(control.get());
    }
    ~HostTest() override
    {
        VARIANT_BOOL released = VARIANT_FALSE;
        if (control)
            control->PrepareToRelease(&released);
    }

    VARIANT_BOOL init(const char16_t* functionCall = kFunctionCall)
    {
        _bstr_t invoke(u"invoke-7");
        _bstr_t call(functionCall);
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(control->Init(invoke.GetBSTR(), call.GetBSTR(), dtmObject.get(), &result), S_OK);
        return result;
    }

    com::ComPtr<IDTMBaseServices> dtmObject;
    FakeDtm* dtm = nullptr;
    com::ComPtr<IDtmActiveXControl> control;
    TestCtrl* ctrl = nullptr;
};

} // namespace

TEST_F(HostTest, InitWithoutTheFunctionCallSchemaDoesNothing)
{
    EXPECT_EQ(init(u"<FDT/>"), VARIANT_FALSE);
    EXPECT_TRUE(dtm->registrations.empty());
    EXPECT_EQ(ctrl->model.setups, 0);
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(control->Init(nullptr, nullptr, nullptr, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
}

TEST_F(HostTest, InitRegistersWithLockAndFillsTheFrame)
{
    EXPECT_EQ(init(), VARIANT_TRUE);
    ASSERT_EQ(dtm->registrations.size(), 1u);
    EXPECT_EQ(dtm->registrations[0].progId, kProgId);
    EXPECT_EQ(dtm->registrations[0].invokeId, u"invoke-7");
    EXPECT_TRUE(dtm->registrations[0].controlGiven);
    EXPECT_TRUE(dtm->registrations[0].lock);
    EXPECT_TRUE(com::isSameObject(dtm->registeredControl.get(), control.get()));
    EXPECT_TRUE(ctrl->IsDataSetLocked());
    EXPECT_TRUE(ctrl->GetController().IsEditAllowed());

    EXPECT_EQ(ctrl->GetIdentificationAreaWindow()->title()->text(), "ZX-1");
    EXPECT_EQ(ctrl->GetIdentificationAreaWindow()->subtitle()->text(), "Head station");
    EXPECT_EQ(ctrl->GetStatusAreaWindow()->PaneText(0), "Connected");
    EXPECT_EQ(ctrl->GetStatusAreaWindow()->PaneIcon(3), 31);
    EXPECT_EQ(ctrl->GetController().GetUserLevel(), u"operator");
    EXPECT_TRUE(ctrl->GetController().IsPrivateDialogEnabled());

    EXPECT_EQ(ctrl->model.setups, 1);
    EXPECT_TRUE(ctrl->model.GetDtm());
    EXPECT_EQ(ctrl->GetActionAreaWindow()->FindButton(1)->text(), "OK");
}

TEST_F(HostTest, RefusedLockStillInitialisesButForbidsEditing)
{
    dtm->grantLock = false;
    EXPECT_EQ(init(), VARIANT_TRUE);
    EXPECT_FALSE(ctrl->IsDataSetLocked());
    EXPECT_FALSE(ctrl->GetController().IsEditAllowed());
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(control->PrepareToRelease(&released), S_OK);
    ASSERT_EQ(dtm->unregistrations.size(), 1u);
    EXPECT_FALSE(dtm->unregistrations[0].second);
}

TEST_F(HostTest, UpdateUIDispatchesToAreasAndEditModel)
{
    init();
    _variant_t status(_bstr_t(u"<DTMStatusChanged isCommunicating='1' state='Aborted'/>"));
    EXPECT_EQ(control.as<IUpdateUI>()->UpdateUI(1, status), S_OK);
    EXPECT_EQ(ctrl->GetStatusAreaWindow()->PaneIcon(1), 16);
    EXPECT_EQ(ctrl->GetStatusAreaWindow()->PaneIcon(0), 1);

    VARIANT empty;
    VariantInit(&empty);
    EXPECT_EQ(control.as<IUpdateUI>()->UpdateUI(static_cast<LONG>(0xFF0000A1), empty), S_OK);
    EXPECT_EQ(ctrl->model.notified, (std::vector<int32_t>{1, static_cast<int32_t>(0xFF0000A1)}));

    _variant_t broken(_bstr_t(u"<DTMInfo"));
    EXPECT_EQ(control.as<IUpdateUI>()->UpdateUI(1, broken), E_FAIL);
}

TEST_F(HostTest, UpdateUIFromAnotherApartmentRunsOnTheGuiThread)
{
    com::QtApartment gui;
    ASSERT_TRUE(SUCCEEDED(gui.result()));
    init();
    com::ComPtr<IGlobalInterfaceTable> git;
    ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                               com::uuidOf<IGlobalInterfaceTable>(), git.putVoid()),
              S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(git->RegisterInterfaceInGlobal(control.as<IUpdateUI>().get(), com::uuidOf<IUpdateUI>(), &cookie), S_OK);

    std::atomic<bool> done{false};
    std::atomic<HRESULT> answer{E_UNEXPECTED};
    std::thread notifier([&] {
        com::ApartmentScope apartment(COINIT_MULTITHREADED);
        com::ComPtr<IUpdateUI> proxy;
        if (SUCCEEDED(git->GetInterfaceFromGlobal(cookie, com::uuidOf<IUpdateUI>(), proxy.putVoid()))) {
            _variant_t data(_bstr_t(u""));
            answer = proxy->UpdateUI(static_cast<LONG>(0xFF0000D1), data);
        }
        done = true;
    });
    QElapsedTimer deadline;
    deadline.start();
    while (!done && deadline.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    notifier.join();
    git->RevokeInterfaceFromGlobal(cookie);
    EXPECT_EQ(answer.load(), S_OK);
    ASSERT_FALSE(ctrl->model.notified.empty());
    EXPECT_EQ(ctrl->model.notified.back(), static_cast<int32_t>(0xFF0000D1));
    EXPECT_EQ(ctrl->model.notifiedOnThread, std::this_thread::get_id());
}

TEST_F(HostTest, PrepareToReleaseUnregistersOnce)
{
    init();
    VARIANT_BOOL released = VARIANT_FALSE;
    ctrl->model.canClose = false;
    EXPECT_EQ(control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_FALSE);
    EXPECT_TRUE(dtm->unregistrations.empty());

    ctrl->model.canClose = true;
    EXPECT_EQ(control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
    EXPECT_EQ(control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
    ASSERT_EQ(dtm->unregistrations.size(), 1u);
    EXPECT_EQ(dtm->unregistrations[0].first, u"invoke-7");
    EXPECT_TRUE(dtm->unregistrations[0].second);
    EXPECT_FALSE(ctrl->model.GetDtm());
    EXPECT_EQ(ctrl->GetController().GetEditModel(), nullptr);
}

TEST_F(HostTest, AreasStackFromTheTop)
{
    init();
    QWidget* window = nullptr;
    ASSERT_EQ(control.as<IQtControlWindow>()->GetControlWindow(&window), S_OK);
    window->show();
    window->resize(800, 500);
    const QRect id = ctrl->GetIdentificationAreaWindow()->geometry();
    const QRect tools = ctrl->GetToolbarAreaWindow()->geometry();
    const QRect split = ctrl->GetSplitterWindow()->geometry();
    const QRect actions = ctrl->GetActionAreaWindow()->geometry();
    const QRect status = ctrl->GetStatusAreaWindow()->geometry();
    EXPECT_EQ(id.top(), 0);
    EXPECT_EQ(tools.top(), id.bottom() + 1);
    EXPECT_EQ(split.top(), tools.top() + tools.height());
    EXPECT_EQ(actions.top(), split.top() + split.height());
    EXPECT_EQ(actions.height(), CActionArea::kDefaultHeight);
    EXPECT_EQ(status.top() + status.height(), 500);
    EXPECT_EQ(actions.top() + actions.height(), status.top());
    EXPECT_EQ(split.width(), 800);

    // Lower than the status bar: the other areas get nothing, the status bar is clipped.
    window->resize(800, 5);
    EXPECT_EQ(ctrl->GetStatusAreaWindow()->geometry(), QRect(0, 0, 800, 5));
    EXPECT_EQ(ctrl->GetSplitterWindow()->height(), 0);
    EXPECT_EQ(ctrl->GetIdentificationAreaWindow()->height(), 0);

    // Hiding the action area gives its room to the splitter.
    window->resize(800, 500);
    const int before = ctrl->GetSplitterWindow()->height();
    ctrl->GetController().HideActionArea(true);
    EXPECT_EQ(ctrl->GetSplitterWindow()->height(), before + CActionArea::kDefaultHeight);
}
