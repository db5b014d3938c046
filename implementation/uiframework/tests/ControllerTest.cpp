/*
 * Checks how CUIController passes on notifications, events and view switches, with fakes in place
 * of the frame areas, views and edit model. Each fake appends a line to one shared log, and the
 * tests compare that log, so they fix the order of the calls as well as the calls themselves. The
 * fixture joins sinks, model and splitter to the controller; a test then adds views, which the
 * controller owns, and drives it through Notify, FireEvent or ShowApplicationView. Log entries
 * left by the setup steps are cleared before the part under test.
 */
#include "implementation/uiframework/core/EditModelBase.h"
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "implementation/uiframework/frame/FdtSplitterWindow.h"
#include "implementation/uiframework/frame/UIController.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

using namespace uiframework;

namespace {

using Log = std::vector<std::string>;

// Narrows unit by unit, which is right for the ASCII texts used here; other characters would lose
// their upper bits.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class Sink : public IInternalUpdateUI {
public:
    Sink(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void UpdateUI(int32_t id, const std::u16string& text) override
    {
        // The id is printed as unsigned, so 0xFF0000D2 reads 4278190290 in the log and not
        // -16777006.
        log_.push_back(name_ + ":" + std::to_string(static_cast<uint32_t>(id)) + ":" + narrow(text));
    }

private:
    std::string name_;
    Log& log_;
};

// Logs the calls it receives and owns a real window, which the controller can place in the
// splitter.
class FakeView : public IApplicationView {
public:
    FakeView(std::string name, Log& log) : name_(std::move(name)), log_(log), window_(new QWidget) {}
    ~FakeView() override { delete window_; }
    QWidget* GetWindow() override { return window_; }
    void Activate() override
    {
        active_ = true;
        log_.push_back(name_ + ":activate");
    }
    void Deactivate() override
    {
        active_ = false;
        log_.push_back(name_ + ":deactivate");
    }
    bool IsActive() override { return active_; }
    void OnNotify(int32_t id, const std::u16string&) override { log_.push_back(name_ + ":notify:" + std::to_string(static_cast<uint32_t>(id))); }
    void SetControlData(const std::u16string& data) override { log_.push_back(name_ + ":data:" + narrow(data)); }
    void RefreshControls() override { log_.push_back(name_ + ":refresh"); }
    int GetViewState() override { return 0; }

private:
    std::string name_;
    Log& log_;
    // Showing the view puts the window into the splitter, which may then delete it as its child.
    // QPointer turns null in that case, and the delete in the destructor does nothing.
    QPointer<QWidget> window_;
    bool active_ = false;
};

class FakeEditModel : public CEditModelBase {
public:
    explicit FakeEditModel(Log& log) : log_(log) {}
    void Setup() override {}
    void UpdateUI(int32_t id, const std::u16string& text) override
    {
        log_.push_back("model:" + std::to_string(static_cast<uint32_t>(id)) + ":" + narrow(text));
    }
    bool OnActionEvent(CActionEvent& event) override
    {
        // Records whether the controller calls itself busy at the moment of the callback, which
        // cannot be seen after FireEvent has returned.
        log_.push_back("action:" + std::to_string(event.GetActionId()) + ":" + std::to_string(event.GetCheck()) +
                       (controller_->IsBusy() ? ":busy" : ":idle"));
        return true;
    }
    bool OnTextDataSet(CTextDataSetEvent& event) override
    {
        event.Reject(u"no");
        return false;
    }
    bool OnViewRequest(CViewRequestEvent& event) override
    {
        log_.push_back("request:" + std::to_string(event.GetViewId()));
        // Registers the missing view from inside the request, while ShowApplicationView is still
        // running, so the controller has to look the id up again afterwards.
        if (createOnRequest)
            controller_->AddApplicationView(event.GetViewId(), new FakeView("v" + std::to_string(event.GetViewId()), log_));
        return true;
    }
    bool OnViewActivated(CViewActivatedEvent& event) override
    {
        log_.push_back("activated:" + std::to_string(event.GetViewId()));
        return true;
    }
    bool createOnRequest = false;

private:
    Log& log_;
};

class ControllerTest : public ::testing::Test {
protected:
    ControllerTest()
        : action("action", log), identification("identification", log), status("status", log), toolbar("toolbar", log),
          model(log)
    {
        // Interfaces and visibility switches stay null; the sinks alone are enough to receive
        // notifications.
        controller.SetActionArea(nullptr, &action, nullptr);
        controller.SetIdentificationArea(nullptr, &identification);
        controller.SetStatusArea(nullptr, &status, nullptr);
        controller.SetToolbarArea(nullptr, &toolbar, nullptr);
        model.Initialize(&controller, nullptr, nullptr, u"invoke", u"Prog.Id");
        controller.SetEditModel(&model);
        // Takes the left pane, so that a shown view becomes the right one.
        splitter.addWidget(new QWidget);
        controller.SetSplitter(&splitter);
    }
    // Shuts down while the log, the model and the splitter still exist, because deactivating a
    // view writes to the log. One test has already called Shutdown by then, so a second call must
    // do no harm.
    ~ControllerTest() override { controller.Shutdown(); }

    // Stands first because sinks, model and views keep references to it; members are destroyed in
    // reverse order, so it goes last.
    Log log;
    Sink action, identification, status, toolbar;
    FakeEditModel model;
    CFdtSplitterWindow splitter;
    CUIController controller;
};

} // namespace

TEST_F(ControllerTest, NotifyReachesAreasModelAndActiveViewInOrder)
{
    ASSERT_TRUE(controller.AddApplicationView(2, new FakeView("v2", log)));
    ASSERT_TRUE(controller.AddApplicationView(1, new FakeView("v1", log)));
    controller.ShowApplicationView(2);
    log.clear();

    controller.Notify(0xFF0000D2, u"x");
    // The edit model comes right after the action area and before the other areas. View 1 is
    // missing because just the active view is told by default.
    EXPECT_EQ(log, (Log{"action:4278190290:x", "model:4278190290:x", "identification:4278190290:x",
                        "status:4278190290:x", "toolbar:4278190290:x", "v2:notify:4278190290"}));

    log.clear();
    controller.SetNotifyAllPages(true);
    controller.Notify(7, u"");
    // Views are told in order of id, not of registration: 2 was added first, yet 1 comes first.
    // The last two entries are compared, since those of the areas precede them.
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (Log{"v1:notify:7", "v2:notify:7"}));
}

TEST_F(ControllerTest, StatusDocumentSetsPrivateDialogsAndUserLevel)
{
    ASSERT_TRUE(controller.AddApplicationView(1, new FakeView("v1", log)));
    controller.Notify(1, u"<DTMInfo isPrivateDialogEnabled='1' userLevel='operator'/>");
    EXPECT_TRUE(controller.IsPrivateDialogEnabled());
    EXPECT_EQ(controller.GetUserLevel(), u"operator");
    // A changed user level refreshes the views, because it can change what may be edited.
    EXPECT_NE(std::find(log.begin(), log.end(), "v1:refresh"), log.end());

    log.clear();
    // Without the attribute the flag stays; the same level refreshes nothing.
    controller.Notify(1, u"<DTMInfo userLevel='operator'/>");
    EXPECT_TRUE(controller.IsPrivateDialogEnabled());
    EXPECT_EQ(std::find(log.begin(), log.end(), "v1:refresh"), log.end());

    EXPECT_ANY_THROW(controller.Notify(1, u"<DTMInfo"));
}

TEST_F(ControllerTest, EventsReachTheCallbackWhileBusy)
{
    CActionEvent ok(1);
    EXPECT_TRUE(controller.FireEvent(ok));
    // The entry reads id 1, check value 2 as set by the one-argument constructor, and busy during
    // the callback; the flag is down again after the return.
    EXPECT_EQ(log.back(), "action:1:2:busy");
    EXPECT_FALSE(controller.IsBusy());

    CTextDataSetEvent text(1000, 5, u"tag", u"12", true);
    // The model's false is handed back to the caller, and its reason stays readable in the event.
    EXPECT_FALSE(controller.FireEvent(text));
    EXPECT_TRUE(text.IsRejected());
    EXPECT_EQ(text.GetReply(), u"no");

    controller.SetEditModel(nullptr);
    CActionEvent lost(1);
    // With no edit model there is nobody to handle the event, so it counts as not handled.
    EXPECT_FALSE(controller.FireEvent(lost));
}

TEST_F(ControllerTest, ShowingAnUnknownViewAsksTheEditModel)
{
    ASSERT_TRUE(controller.AddApplicationView(1, new FakeView("v1", log)));
    controller.ShowApplicationView(1);
    EXPECT_EQ(controller.GetActiveViewId(), 1);
    log.clear();

    controller.ShowApplicationView(9);  // the model registers nothing
    // The view is looked up before the old one is deactivated, so a request that brings nothing
    // leaves the active view and the splitter as they were.
    EXPECT_EQ(log, (Log{"request:9"}));
    EXPECT_EQ(controller.GetActiveViewId(), 1);
    EXPECT_EQ(splitter.rightPane(), controller.FindApplicationView(1)->GetWindow());

    log.clear();
    model.createOnRequest = true;
    controller.ShowApplicationView(9);
    // Order of a switch: ask for the view, deactivate the old one, activate the new one, and tell
    // the model last.
    EXPECT_EQ(log, (Log{"request:9", "v1:deactivate", "v9:activate", "activated:9"}));
    EXPECT_EQ(controller.GetActiveViewId(), 9);
    EXPECT_EQ(splitter.rightPane(), controller.FindApplicationView(9)->GetWindow());
}

TEST_F(ControllerTest, DuplicateViewIdKeepsTheFirst)
{
    auto* first = new FakeView("first", log);
    ASSERT_TRUE(controller.AddApplicationView(3, first));
    // On the stack on purpose: a refused view stays with the caller, and a controller that kept or
    // deleted it would destroy it twice.
    FakeView second("second", log);
    EXPECT_FALSE(controller.AddApplicationView(3, &second));
    EXPECT_EQ(controller.FindApplicationView(3), first);
}

TEST_F(ControllerTest, EditNeedsTheLockAndNoObserver)
{
    // The data set starts unlocked, so editing is refused until the lock is set.
    EXPECT_FALSE(controller.IsEditAllowed());
    controller.SetDataSetLocked(true);
    EXPECT_TRUE(controller.IsEditAllowed());
    controller.SetUserLevel(u"observer");
    EXPECT_FALSE(controller.IsEditAllowed());
    controller.SetEditModel(nullptr);
    // The user is still an observer, but the refusal comes by way of the edit model; without one,
    // editing is allowed.
    EXPECT_TRUE(controller.IsEditAllowed());
}

TEST_F(ControllerTest, ShutdownDeactivatesTheActiveViewAndForgetsAreas)
{
    ASSERT_TRUE(controller.AddApplicationView(1, new FakeView("v1", log)));
    controller.ShowApplicationView(1);
    log.clear();
    controller.Shutdown();
    EXPECT_EQ(log, (Log{"v1:deactivate"}));
    EXPECT_EQ(controller.FindApplicationView(1), nullptr);
    log.clear();
    // After the shutdown a notification reaches neither the areas nor the edit model, although the
    // fixture's objects still exist.
    controller.Notify(5, u"");
    EXPECT_TRUE(log.empty());
}
