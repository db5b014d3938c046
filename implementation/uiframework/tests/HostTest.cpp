/*
 * Drives a whole user-interface control through its COM interfaces against a scripted DTM:
 * initialisation, notifications, layout, help, keyboard focus and release. The HostTest fixture
 * creates the fake and the control but leaves init() to the test, which can change the fake's
 * answers first. TestCtrl carries a TestEditModel that records what the frame passes on.
 * HostFrameTest adds a loaded layout and a visible window. PrepareToRelease ends a session, after
 * which the same control can be initialised with another services object.
 */
#include "implementation/uiframework/core/EditModelBase.h"
#include "implementation/uiframework/core/IDTMBaseServices2.h"
#include "implementation/uiframework/core/UIEvents.h"
#include "implementation/uiframework/controls/TextControl.h"
#include "implementation/uiframework/frame/DialogMessageHook.h"
#include "implementation/uiframework/frame/ActionArea.h"
#include "implementation/uiframework/frame/FdtActiveXImpl.h"
#include "implementation/uiframework/frame/FdtSplitterWindow.h"
#include "implementation/uiframework/frame/IdentificationArea.h"
#include "implementation/uiframework/frame/NavigationArea.h"
#include "implementation/uiframework/frame/StatusArea.h"
#include "implementation/uiframework/frame/ToolbarArea.h"
#include "implementation/uiframework/tests/FakeDtm.h"
#include "implementation/uiframework/views/ApplicationViews.h"
#include "platform/com/Apartment.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/VariantT.h"
#include "platform/com/qt/QtApartment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

using namespace uiframework;
using uiframework::test::FakeDtm;

namespace {

constexpr char16_t kProgId[] = u"ZxTest.UICtrl";
constexpr char16_t kFunctionCall[] =
    u"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><FunctionCall functionId='1'/></FDT>";
// Tests read these values back from the frame, for example the name as title and the description
// as subtitle of the identification area.
constexpr char16_t kStatus[] = u"<DTMInfo name='ZX-1' deviceDescription='Head station' state='Online' "
                               u"dataSetState='validModified' userLevel='operator' isPrivateDialogEnabled='1'/>";

// Records what the frame calls, and lets a test refuse closing or make actions fail.
class TestEditModel : public CEditModelBase {
public:
    void Setup() override
    {
        ++setups;
        // Uses controller_, so the model has to be attached before Setup runs. Id 1 is how the
        // tests find this button again and what OnActionEvent reports for it.
        controller_->GetActionArea()->AddButton(1, GetText(u"BUTTON_LABEL_OK"), false);
    }
    void UpdateUI(int32_t id, const std::u16string&) override
    {
        notified.push_back(id);
        // Lets a test check which thread the notification was delivered on.
        notifiedOnThread = std::this_thread::get_id();
    }
    bool CanClose() override { return canClose; }
    bool OnActionEvent(CActionEvent& event) override
    {
        // Recorded before the possible throw, so failed actions are counted as well.
        actions.push_back(event.GetActionId());
        // _com_issue_error throws a _com_error, which the frame has to catch.
        if (failActions)
            _com_issue_error(E_POINTER);
        return true;
    }
    void ShowHelp(int viewId, int contextId) override { helpRequests.emplace_back(viewId, contextId); }
    std::vector<int> actions;
    bool failActions = false;
    std::vector<std::pair<int, int>> helpRequests;  // view id, context id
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
    // The constructor body runs after the member model is built, so its address can be passed on
    // here. On destruction the model goes before the base class.
    TestCtrl() : CFdtActiveXImpl(kProgId) { SetEditModel(&model); }
    TestEditModel model;

protected:
    ~TestCtrl() override = default;
};

class HostTest : public ::testing::Test {
protected:
    HostTest()
    {
        // The ComPtr owns the object. The raw pointers dtm and ctrl only give access to the test
        // members and are valid as long as a reference is held.
        dtmObject = com::makeObject<FakeDtm>();
        dtm = static_cast<FakeDtm*>(dtmObject.get());
        dtm->dtmInfo = kStatus;
        dtm->texts[u"BUTTON_LABEL_OK"] = u"OK";
        control = com::makeObject<TestCtrl>();
        ctrl = static_cast<TestCtrl*>(control.get());
    }
    // After init() the fake references the control and the model holds the DTM. PrepareToRelease
    // undoes both, so the objects can be destroyed. A test may already have released the control,
    // since a repeated call does not unregister again, or have reset the pointer, hence the check.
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
        // Starts as true, so a VARIANT_FALSE seen by the caller was really written by Init. A
        // refused call still returns S_OK.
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
    // Null arguments are answered like an unsuitable function call: S_OK with a false result.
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
    // COM identity is compared, not pointer values, because two interfaces of one object may have
    // different addresses.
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
    // The label passed through the DTM: Setup asked for BUTTON_LABEL_OK and the fixture's table
    // answers "OK". Without that entry the fake would return the marked key.
    EXPECT_EQ(ctrl->GetActionAreaWindow()->FindButton(1)->text(), "OK");
}

TEST_F(HostTest, RefusedLockStillInitialisesButForbidsEditing)
{
    // Set before init(), because the lock is requested during registration.
    dtm->grantLock = false;
    EXPECT_EQ(init(), VARIANT_TRUE);
    EXPECT_FALSE(ctrl->IsDataSetLocked());
    EXPECT_FALSE(ctrl->GetController().IsEditAllowed());
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(control->PrepareToRelease(&released), S_OK);
    ASSERT_EQ(dtm->unregistrations.size(), 1u);
    // No lock was obtained, so none may be given back: the unlock flag must be false.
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
    // 0xFF0000A1 does not fit a positive LONG and becomes -16777055, so the expected value below
    // needs the same cast. The notification carries no data and still reaches the edit model.
    EXPECT_EQ(control.as<IUpdateUI>()->UpdateUI(static_cast<LONG>(0xFF0000A1), empty), S_OK);
    EXPECT_EQ(ctrl->model.notified, (std::vector<int32_t>{1, static_cast<int32_t>(0xFF0000A1)}));

    // Malformed XML comes back as an HRESULT and must not leave the COM call as an exception.
    _variant_t broken(_bstr_t(u"<DTMInfo"));
    EXPECT_EQ(control.as<IUpdateUI>()->UpdateUI(1, broken), E_FAIL);
}

TEST_F(HostTest, UpdateUIFromAnotherApartmentRunsOnTheGuiThread)
{
    // COM has to be set up on this thread before the control's interface is registered, as calls
    // from other threads are delivered to this apartment.
    com::QtApartment gui;
    ASSERT_TRUE(SUCCEEDED(gui.result()));
    init();
    com::ComPtr<IGlobalInterfaceTable> git;
    ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                               com::uuidOf<IGlobalInterfaceTable>(), git.putVoid()),
              S_OK);
    DWORD cookie = 0;
    // An interface pointer must not be handed raw to another apartment. The notifier exchanges the
    // cookie for a pointer that is valid in its own.
    ASSERT_EQ(git->RegisterInterfaceInGlobal(control.as<IUpdateUI>().get(), com::uuidOf<IUpdateUI>(), &cookie), S_OK);

    std::atomic<bool> done{false};
    // Starts as a failure, so the test cannot pass if the notifier never gets its proxy.
    std::atomic<HRESULT> answer{E_UNEXPECTED};
    std::thread notifier([&] {
        com::ApartmentScope apartment(COINIT_MULTITHREADED);
        // Declared after the apartment scope and therefore released before the apartment is
        // closed.
        com::ComPtr<IUpdateUI> proxy;
        if (SUCCEEDED(git->GetInterfaceFromGlobal(cookie, com::uuidOf<IUpdateUI>(), proxy.putVoid()))) {
            _variant_t data(_bstr_t(u""));
            answer = proxy->UpdateUI(static_cast<LONG>(0xFF0000D1), data);
        }
        done = true;
    });
    // The notifier blocks in UpdateUI until this thread processes events, so joining at once would
    // deadlock. The loop dispatches in slices of up to 10 ms and stops after 10 seconds.
    QElapsedTimer deadline;
    deadline.start();
    while (!done && deadline.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    notifier.join();
    git->RevokeInterfaceFromGlobal(cookie);
    EXPECT_EQ(answer.load(), S_OK);
    // back() on an empty vector is undefined, hence ASSERT.
    ASSERT_FALSE(ctrl->model.notified.empty());
    EXPECT_EQ(ctrl->model.notified.back(), static_cast<int32_t>(0xFF0000D1));
    EXPECT_EQ(ctrl->model.notifiedOnThread, std::this_thread::get_id());
}

TEST_F(HostTest, PrepareToReleaseUnregistersOnce)
{
    init();
    VARIANT_BOOL released = VARIANT_FALSE;
    // When the edit model refuses to close, the answer is S_OK with false, and the registration
    // stays in place.
    ctrl->model.canClose = false;
    EXPECT_EQ(control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_FALSE);
    EXPECT_TRUE(dtm->unregistrations.empty());

    ctrl->model.canClose = true;
    EXPECT_EQ(control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
    // A repeated release reports success again, but the count below shows that it did not
    // unregister a second time.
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
    // Shown first because Qt holds back the resize event of a hidden widget until it is shown.
    window->show();
    window->resize(800, 500);
    const QRect id = ctrl->GetIdentificationAreaWindow()->geometry();
    const QRect tools = ctrl->GetToolbarAreaWindow()->geometry();
    const QRect split = ctrl->GetSplitterWindow()->geometry();
    const QRect actions = ctrl->GetActionAreaWindow()->geometry();
    const QRect status = ctrl->GetStatusAreaWindow()->geometry();
    EXPECT_EQ(id.top(), 0);
    // QRect::bottom() is top + height - 1, so the next free row is bottom() + 1. The checks below
    // write the same sum as top + height.
    EXPECT_EQ(tools.top(), id.bottom() + 1);
    EXPECT_EQ(split.top(), tools.top() + tools.height());
    EXPECT_EQ(actions.top(), split.top() + split.height());
    EXPECT_EQ(actions.height(), CActionArea::kDefaultHeight);
    // The status bar ends at the window's lower edge and the action area sits directly on it; the
    // splitter takes what remains between.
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

namespace {

// A frame with the tree, one generic view with a help context id and two text fields, and the
// edit model's OK button.
constexpr char16_t kViewLayout[] =
    u"<UILayoutDescription><NavigationArea><Entry label='Page' assignedApplicationViewId='7'/></NavigationArea>"
    u"<ApplicationArea><GenericView viewId='7' helpContextId='4711' layoutManager='SingleColumnLayout'>"
    u"<FdtTextControl controlId='1' tag='a' label='A' enabled='1'/>"
    u"<FdtTextControl controlId='2' tag='b' label='B' enabled='1'/>"
    u"</GenericView></ApplicationArea></UILayoutDescription>";

// Brings the control to the state a user would see, so that focus and key events can be tested.
class HostFrameTest : public HostTest {
protected:
    void SetUp() override
    {
        // The order matters: the layout defines view 7, so it must be set before that view is
        // shown and looked up. A fatal failure here keeps the test body from running.
        ASSERT_EQ(init(), VARIANT_TRUE);
        ctrl->GetController().SetLayoutDescription(kViewLayout);
        ctrl->GetController().ShowApplicationView(7);
        ctrl->GetWindow()->show();
        view = dynamic_cast<CApplicationViewBase*>(ctrl->GetController().FindApplicationView(7));
        ASSERT_NE(view, nullptr);
    }
    QWidget* Field(int id) const
    {
        // This local hides the fixture's COM pointer of the same name. A control that is missing
        // or of another type gives null.
        auto* control = dynamic_cast<CFdtTextControl*>(view->FindControl(id));
        return control != nullptr ? control->GetEdit() : nullptr;
    }
    QWidget* Ok() const { return ctrl->GetActionAreaWindow()->FindButton(1); }
    QWidget* Tree() const { return ctrl->GetNavigationAreaWindow(); }
    // Tab or Shift+Tab on the focused window; the window that has the focus afterwards.
    QWidget* Press(QWidget* from, bool backwards)
    {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        // Asks the window for its focus child, which also works when the window is not the active
        // one on the desktop.
        return ctrl->GetWindow()->focusWidget();
    }

    // Borrowed from the controller, not owned by the fixture.
    CApplicationViewBase* view = nullptr;
};

} // namespace

TEST_F(HostFrameTest, AFailingActionOrToolButtonIsShownAndTheControlGoesOn)
{
    ctrl->model.failActions = true;
    ctrl->GetToolbarAreaWindow()->AddIconButton(9, 34, 2, u"Tool");
    QAction* tool = ctrl->GetToolbarAreaWindow()->FindButton(9);
    ASSERT_NE(tool, nullptr);
    // A push button and a toolbar action reach the model by different routes, and both have to
    // survive the exception.
    for (const auto& press : std::vector<std::function<void()>>{
             [&] { qobject_cast<QPushButton*>(Ok())->click(); }, [&] { tool->trigger(); }}) {
        // Cleared so that text in the pane must come from this press.
        ctrl->GetStatusAreaWindow()->SetText(u"");
        press();
        EXPECT_FALSE(ctrl->GetStatusAreaWindow()->PaneText(8).isEmpty());
    }
    EXPECT_EQ(ctrl->model.actions, (std::vector<int>{1, 9}));
    // The busy state has to be left even when the action throws.
    EXPECT_FALSE(ctrl->GetController().IsBusy());
    ctrl->model.failActions = false;
    qobject_cast<QPushButton*>(Ok())->click();
    // Ids 1, 9 and now 1 again: the control still handles actions after the failures.
    EXPECT_EQ(ctrl->model.actions.size(), 3u);
}

TEST_F(HostFrameTest, F1AsksTheEditModelForHelpWithTheIdsOfWhereItWasPressed)
{
    struct Case {
        const char* where;
        QWidget* window;
        std::pair<int, int> request;
    };
    // The view reports its own id and the helpContextId from the layout, 7 and 4711. The action
    // area and the tree have no view id and use -1 and -2 with context 0.
    for (const Case& c : {Case{"view", Field(2), {7, 4711}}, Case{"action area", Ok(), {-1, 0}},
                          Case{"navigation tree", Tree(), {-2, 0}}}) {
        SCOPED_TRACE(c.where);
        ASSERT_NE(c.window, nullptr);
        // Cleared so that the comparison also proves a single request per key press.
        ctrl->model.helpRequests.clear();
        c.window->setFocus();
        QTest::keyClick(c.window, Qt::Key_F1);
        EXPECT_EQ(ctrl->model.helpRequests, (std::vector<std::pair<int, int>>{c.request}));
    }
}

TEST_F(HostFrameTest, TabAndShiftTabCycleThePanesInTheirOrder)
{
    EXPECT_TRUE(CDialogMessageHook::IsInstalled());
    EXPECT_EQ(CDialogMessageHook::GetWindow(&ctrl->GetDialogHook(), 1), view->GetWindow());
    // Taken from the hook itself, so the test does not depend on which widgets of the view accept
    // Tab. The list must not be empty, as front() and back() are used below.
    const std::vector<QWidget*> viewStops = CDialogMessageHook::TabStops(view->GetWindow());
    ASSERT_FALSE(viewStops.empty());
    // Forwards: the tree, the view's first stop, ... its last, OK, the tree again.
    EXPECT_EQ(Press(Tree(), false), viewStops.front());
    EXPECT_EQ(Press(viewStops.back(), false), Ok());
    EXPECT_EQ(Press(Ok(), false), Tree());
    // Backwards the other way round.
    EXPECT_EQ(Press(Tree(), true), Ok());
    EXPECT_EQ(Press(Ok(), true), viewStops.back());
    EXPECT_EQ(Press(viewStops.front(), true), Tree());
    // Inside a pane Qt moves the focus; a hidden tree is skipped.
    EXPECT_EQ(Press(Field(1), false), Field(2));
    // With the tree hidden, Tab on OK wraps straight to the view's first stop.
    ctrl->GetController().HideNavigationArea(true);
    EXPECT_EQ(Press(Ok(), false), viewStops.front());
}

TEST_F(HostFrameTest, TheReleasedControlLeavesTheTabFilter)
{
    VARIANT_BOOL released = VARIANT_FALSE;
    // Makes the fake drop its reference, so that resetting the pointer below can destroy the
    // control. From then on ctrl dangles and must not be used.
    ASSERT_EQ(control->PrepareToRelease(&released), S_OK);
    control = nullptr;  // destroys the frame
    EXPECT_FALSE(CDialogMessageHook::IsInstalled());
}

namespace {

// A DTM that offers only the second services interface: texts and status come from there.
class FakeDtm2 : public IDTMBaseServices2 {
public:
    using Interfaces = com::InterfaceMap<IDTMBaseServices2, com::As<IDispatch, IDTMBaseServices2>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    // The prefix shows which interface answered.
    HRESULT GetText(BSTR key, BSTR* text) override
    {
        *text = _bstr_t(u"second:" + _bstr_t(key, true).str()).Detach();
        return S_OK;
    }
    HRESULT GetDTMInfo(BSTR* info) override
    {
        *info = _bstr_t(u"<DTMInfo name='From the second interface'/>").Detach();
        return S_OK;
    }

protected:
    ~FakeDtm2() = default;
};

} // namespace

TEST_F(HostTest, ASecondServicesInterfaceIsAskedFirstAndTheFirstServesWithoutIt)
{
    // This object does not offer IDTMBaseServices, so Init has to manage with the second interface
    // alone.
    com::ComPtr<IUnknown> second = com::makeObject<FakeDtm2>();
    _bstr_t invoke(u"invoke-7");
    _bstr_t call(kFunctionCall);
    VARIANT_BOOL result = VARIANT_TRUE;
    ASSERT_EQ(control->Init(invoke.GetBSTR(), call.GetBSTR(), second.get(), &result), S_OK);
    EXPECT_EQ(ctrl->model.GetText(u"KEY"), u"second:KEY");
    EXPECT_EQ(ctrl->GetIdentificationAreaWindow()->title()->text(), "From the second interface");
    // The services interface alone (the DTM of this system).
    VARIANT_BOOL released = VARIANT_FALSE;
    // Ends the first session, so that init() can start another with the fixture's own DTM.
    ASSERT_EQ(control->PrepareToRelease(&released), S_OK);
    ASSERT_EQ(init(), VARIANT_TRUE);
    // The fake has no entry for KEY and returns it behind the missing-text marker, which proves
    // that the answer no longer comes from the second interface.
    EXPECT_EQ(ctrl->model.GetText(u"KEY"), u"##KEY");
    EXPECT_EQ(ctrl->GetIdentificationAreaWindow()->title()->text(), "ZX-1");
}
