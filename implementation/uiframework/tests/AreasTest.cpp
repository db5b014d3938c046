/*
 * Puts the frame areas, the text provider and the shared icon set through their rules one at a
 * time, for the most part as bare widgets without a host window. Where an event matters, the area
 * gets a CUIController and the controller an edit model; a click then runs from area through
 * controller to model, which records what arrived. Status, toolbar and navigation tests hold a
 * SharedIconsScope, because the icons are counted for the whole process. Pictures are written to a
 * temporary folder at run time, so the expected sizes and positions follow from known pixel
 * counts.
 */
#include "implementation/uiframework/core/EditModelBase.h"
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/core/TextProvider.h"
#include "implementation/uiframework/frame/ActionArea.h"
#include "implementation/uiframework/frame/IdentificationArea.h"
#include "implementation/uiframework/frame/NavigationArea.h"
#include "implementation/uiframework/frame/SharedIcons.h"
#include "implementation/uiframework/frame/StatusArea.h"
#include "implementation/uiframework/frame/ToolbarArea.h"
#include "implementation/uiframework/frame/UIController.h"
#include "implementation/uiframework/tests/FakeDtm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace uiframework;

namespace {

// A file image of the given size, filled with one colour.
std::u16string writeImage(const QTemporaryDir& dir, const char* name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    // QImage picks the file format from the suffix, so the name needs one that Qt can write. This
    // is EXPECT, not ASSERT, because a failing ASSERT returns without a value and does not compile
    // in a function that has a result.
    EXPECT_TRUE(image.save(path));
    return path.toStdU16String();
}

// Holds one count on the shared icons for the length of a test, also when an ASSERT leaves it
// early. A count left behind would break the icon test at the end, which expects the images to be
// gone after its own two releases. It is declared before the areas, so it is destroyed after them.
class SharedIconsScope {
public:
    SharedIconsScope() { LoadSharedIcons(); }
    ~SharedIconsScope() { ReleaseSharedIcons(); }
};

} // namespace

// Positions follow from the area's width, the logo and the side a button was added to.
TEST(ActionAreaTest, GeometryCases)
{
    {
        CActionArea area(nullptr, 40);
        area.resize(300, 40);
        area.AddButton(10, u"A", false);
        area.AddButton(11, u"B", false);
        // These buttons fill from the right, the last one added outermost, at a pitch of 110: 300
        // - 110 = 190 for B, then 190 - 110 = 80 for A.
        EXPECT_EQ(area.FindButton(11)->pos(), QPoint(190, 6));
        EXPECT_EQ(area.FindButton(10)->pos(), QPoint(80, 6));
        // An id already in use is refused even when text and side differ.
        EXPECT_FALSE(area.AddButton(10, u"again", true));
    }
    QTemporaryDir dir;
    {
        CActionArea area;
        area.resize(400, CActionArea::kDefaultHeight);
        area.AddButton(5, u"Defaults", true);
        ASSERT_TRUE(area.SetLogoBitmap(writeImage(dir, "logo50.png", 50, 20)));
        // This button stands at the left, behind the logo: the picture covers x 10 to 59 and the
        // button starts at 73.
        EXPECT_EQ(area.FindButton(5)->pos().x(), 73);
        EXPECT_EQ(area.LogoRect(), QRect(10, 10, 50, 20));
        // A file that does not load returns false and leaves the logo mode as the earlier success
        // set it.
        EXPECT_FALSE(area.SetLogoBitmap(u"/nonexistent/logo.png"));
        EXPECT_EQ(area.GetLogoMode(), CActionArea::kBitmapLogo);
    }
    {
        CActionArea area(nullptr, 64);  // logo limit 44
        area.resize(400, 64);
        area.AddButton(1, u"OK", false);
        ASSERT_TRUE(area.SetLogoBitmap(writeImage(dir, "logo100x64.png", 100, 64)));
        // Scaling 64 down to 44 gives a width of 100 * 44 / 64 = 68.75, cut to 68. The height may
        // then come out as 43 or 44 depending on rounding, hence the range below.
        EXPECT_EQ(area.LogoRect().width(), 68);
        EXPECT_GE(area.LogoRect().height(), 43);
        EXPECT_LE(area.LogoRect().height(), 44);
    }
}

TEST(ActionAreaTest, ClickRaisesActionEvent)
{
    struct Model : CEditModelBase {
        void Setup() override {}
        bool OnActionEvent(CActionEvent& e) override
        {
            ids.push_back(e.GetActionId());
            check = e.GetCheck();
            return true;
        }
        std::vector<int> ids;
        int check = -1;
    } model;
    // Declared after the model, whose bare pointer it keeps, so the model outlives it.
    CUIController controller;
    controller.SetEditModel(&model);
    CActionArea area;
    area.SetController(&controller);
    area.AddButton(3, u"Apply", false);
    area.FindButton(3)->click();
    EXPECT_EQ(model.ids, std::vector<int>{3});
    // A push button has no check state and reports 2; the toolbar test shows 0 and 1 for a button
    // that has one.
    EXPECT_EQ(model.check, 2);
}

// Greying a button that holds the focus moves the focus on (here to Close). A button greyed by its
// own action gets it back when it is enabled again, unless the user has moved the focus meanwhile;
// one greyed outside its action is owed nothing.
TEST(ActionAreaTest, AButtonGreyedByItsOwnActionGetsTheFocusBackWhenEnabledAgain)
{
    struct Model : CEditModelBase {
        void Setup() override {}
        bool OnActionEvent(CActionEvent& e) override
        {
            // Greys the button from inside its own click, which is the case where the area owes it
            // the focus.
            area->EnableButton(e.GetActionId(), false);
            return true;
        }
        CActionArea* area = nullptr;
    } model;
    CUIController controller;
    controller.SetEditModel(&model);
    QWidget window;
    // Belongs to the window, which deletes it; the model just borrows the pointer.
    auto* area = new CActionArea(&window);
    model.area = area;
    area->SetController(&controller);
    area->AddButton(2, u"Start", true);
    area->AddButton(4, u"Close", false);
    QPushButton* start = area->FindButton(2);
    QPushButton* close = area->FindButton(4);
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();

    start->setFocus();
    start->click();
    // Asks the window and not the application, because a window remembers its focus widget even
    // while the platform has not activated it.
    EXPECT_EQ(window.focusWidget(), close) << "greying moved the focus on";
    area->EnableButton(2, true);
    EXPECT_EQ(window.focusWidget(), start);

    // Start holds the focus again here, so greying it moves the focus to Close as before. No
    // action is running, though, and enabling it gives nothing back.
    area->EnableButton(2, false);
    area->EnableButton(2, true);
    EXPECT_EQ(window.focusWidget(), close) << "greyed outside its action";

    start->setFocus();
    start->click();
    ASSERT_EQ(window.focusWidget(), close);
    if (!window.isActiveWindow())
        GTEST_SKIP() << "the platform activates no window, so no user moves the focus";
    // Declared after the window, so it is destroyed first and leaves the window's child list. In
    // the other order the window would delete an object on the stack.
    QLineEdit elsewhere(&window);
    elsewhere.show();
    elsewhere.setFocus(Qt::MouseFocusReason);
    area->EnableButton(2, true);
    EXPECT_EQ(window.focusWidget(), &elsewhere) << "the user's focus stays";
}

TEST(StatusAreaTest, PanesFollowTheStatusDocument)
{
    SharedIconsScope icons;
    CStatusArea status;
    status.SetOnlineState(2);
    // State 2 has an icon but no text, while state 9 below is shown as Disconnected; icon and text
    // change together.
    EXPECT_EQ(status.PaneIcon(0), 4);
    EXPECT_EQ(status.PaneText(0), "");
    status.SetOnlineState(9);
    EXPECT_EQ(status.PaneIcon(0), 2);
    EXPECT_EQ(status.PaneText(0), "Disconnected");

    // One document feeds several panes: state goes to pane 0, dataSetState to pane 3 and
    // modifiedInDevice to pane 4.
    status.UpdateUI(1, u"<DTMInfo state='Online' dataSetState='validModified' modifiedInDevice='1'/>");
    EXPECT_EQ(status.PaneIcon(0), 5);
    EXPECT_EQ(status.PaneText(0), "Connected");
    EXPECT_EQ(status.PaneIcon(3), 31);
    EXPECT_EQ(status.PaneToolTip(3), "ValidModified");
    EXPECT_EQ(status.PaneIcon(4), 37);

    // A bad boolean ends the update after the earlier attributes were shown.
    EXPECT_ANY_THROW(status.UpdateUI(1, u"<DTMInfo state='Aborted' modifiedInDevice='yes'/>"));
    // Pane 0 already shows the new state, whereas pane 4 keeps 37 from the document before, since
    // 'yes' failed to convert before the pane was touched.
    EXPECT_EQ(status.PaneIcon(0), 1);
    EXPECT_EQ(status.PaneIcon(4), 37);
    status.UpdateUI(2, u"not a document");  // other ids are not status documents
}

TEST(StatusAreaTest, CommunicatingIndicatorGoesOnlyAfterTheDelay)
{
    SharedIconsScope icons;
    CStatusArea status;
    status.UpdateUI(1, u"<DTMStatusChanged isCommunicating='1'/>");
    EXPECT_EQ(status.PaneIcon(1), 16);
    EXPECT_EQ(status.PaneToolTip(1), "Communication with device is in progress");
    // Off starts the delay and on again has to cancel it. If the timer survived, it would clear
    // the pane during the wait below.
    status.SetCommunicating(false);
    status.SetCommunicating(true);
    QElapsedTimer waited;
    waited.start();
    // Timers fire only while events are processed, so the wait runs the loop; three times the
    // delay leaves ample room for a timer that was not cancelled.
    while (waited.elapsed() < 3 * CStatusArea::kCommunicatingOffDelayMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(status.PaneIcon(1), 16);

    status.SetCommunicating(false);
    EXPECT_EQ(status.PaneIcon(1), 16);
    QElapsedTimer deadline;
    deadline.start();
    // Ends as soon as the icon goes, or after five seconds so that a failure cannot hang the run.
    while (status.PaneIcon(1) != 0 && deadline.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(status.PaneIcon(1), 0);
    EXPECT_EQ(status.PaneToolTip(1), "");
}

TEST(TextProviderTest, DefaultsKeysAndTranslation)
{
    CTextProvider provider;
    // Without a DTM, an id that has no built-in text comes back as its key behind "##", while 17
    // has the default "OK".
    EXPECT_EQ(provider.GetText(2), u"##UI_TEXT_2");
    EXPECT_EQ(provider.GetText(17), u"OK");
    EXPECT_EQ(provider.GetTextOfKey(u"BUTTON_LABEL_OK"), u"##BUTTON_LABEL_OK");
    EXPECT_EQ(provider.Translate(u"Device"), u"Device");

    auto dtm = com::makeObject<test::FakeDtm>();
    // A plain alias used to fill in the texts; the object lives as long as dtm holds it.
    auto* fake = static_cast<test::FakeDtm*>(dtm.get());
    fake->texts[u"UI_TEXT_20"] = u"Wert zwischen {min} und {max}";
    fake->texts[u"BUTTON_LABEL_OK"] = u"OK!";
    fake->texts[u"ZX-1"] = u"Head station";
    provider.SetBaseServices(dtm.get());
    // A text from the DTM goes before the default, and its placeholders are returned unfilled.
    EXPECT_EQ(provider.GetText(20), u"Wert zwischen {min} und {max}");
    EXPECT_EQ(provider.GetText(17), u"OK");  // the DTM answers "##UI_TEXT_17"
    // Lookups by id and by key are separate: 17 still gives "OK" although this key now gives
    // "OK!".
    EXPECT_EQ(provider.GetTextOfKey(u"BUTTON_LABEL_OK"), u"OK!");
    EXPECT_EQ(provider.Translate(u"ZX-1"), u"Head station");
    // A text the DTM cannot translate comes back unchanged.
    EXPECT_EQ(provider.Translate(u"ZX-2"), u"ZX-2");
    EXPECT_EQ(provider.Translate(u"##raw"), u"##raw");
}

TEST(IdentificationAreaTest, TallPictureIsScaledToTheLargestHeight)
{
    QTemporaryDir dir;
    CIdentificationArea area(nullptr, 70);  // pictures at most 50 high
    area.resize(600, 70);
    area.SetLeftImageFile(writeImage(dir, "device.png", 120, 200));
    // 200 rows shrink to 50, a quarter, so the width becomes 120 / 4 = 30.
    EXPECT_EQ(area.leftPicture()->pixmap().size(), QSize(30, 50));
    area.SetTitle(u"Osmarel");
    EXPECT_EQ(area.title()->text(), "Osmarel");
    EXPECT_EQ(area.title()->x(), 30 + 20);
    area.SetRightImageFile(u"/nonexistent.png");
    // A picture that cannot be read leaves the label empty and throws nothing.
    EXPECT_TRUE(area.rightPicture()->pixmap().isNull());
}

TEST(ToolbarAreaTest, TextsCheckValuesAndToolTips)
{
    SharedIconsScope icons;
    struct Model : CEditModelBase {
        void Setup() override {}
        bool OnActionEvent(CActionEvent& e) override
        {
            checks.push_back(e.GetCheck());
            return true;
        }
        std::vector<int> checks;
    } model;
    CUIController controller;
    controller.SetEditModel(&model);
    CTextProvider provider;
    CToolbarArea toolbar;
    toolbar.SetController(&controller);
    toolbar.SetTextProvider(&provider);
    // The tool-tip is cut to 255 characters and then gets three dots, so 300 become 258.
    toolbar.AddIconButton(1, 5, 2, std::u16string(300, u'x'));
    toolbar.AddIconButton(2, 6, 1, u"check");
    toolbar.AddIconButton(3, 7, 9, u"off");
    // There is no image for 999, so no button is made and FindButton gives null.
    toolbar.AddIconButton(4, 999, 2, u"no image");
    std::u16string cut(255, u'x');
    cut.append(u"...");
    EXPECT_EQ(toolbar.GetToolTipText(1), cut);
    EXPECT_EQ(toolbar.GetToolTipText(3), u"This button is currently disabled!");
    EXPECT_EQ(toolbar.FindButton(4), nullptr);
    toolbar.FindButton(1)->trigger();
    toolbar.FindButton(2)->trigger();  // now checked
    toolbar.FindButton(2)->trigger();  // now unchecked
    // The plain button sends 2. The checkable one toggles before it reports, so the first trigger
    // sends 0 for checked and the second 1 for unchecked.
    EXPECT_EQ(model.checks, (std::vector<int>{2, 0, 1}));
}

TEST(NavigationAreaTest, StatesFromViewsAndEntries)
{
    SharedIconsScope icons;
    // A view without a window that just answers with a fixed state, which is what the tree asks
    // for.
    struct StateView : IApplicationView {
        explicit StateView(int s) : state(s) {}
        QWidget* GetWindow() override { return nullptr; }
        void Activate() override {}
        void Deactivate() override {}
        bool IsActive() override { return false; }
        void OnNotify(int32_t, const std::u16string&) override {}
        void SetControlData(const std::u16string&) override {}
        void RefreshControls() override {}
        int GetViewState() override { return state; }
        int state;
    };
    CUIController controller;
    // The controller keeps the view in a unique_ptr and deletes it.
    controller.AddApplicationView(1, new StateView(1));
    controller.AddApplicationView(2, new StateView(5));
    CNavigationArea tree;
    tree.SetController(&controller);
    TreeItemInfo* parent = tree.AddEntry(1, u"Parent", nullptr, nullptr);
    TreeItemInfo* child = tree.AddEntry(2, u"Child", parent->item, nullptr);
    child->tag = u"c";
    tree.SetDisplayMode(CNavigationArea::kStatesFromViews);
    // The parent's own view reports 1, but the child's 5 outranks it and also becomes the overall
    // state.
    EXPECT_EQ(parent->state, 5);
    EXPECT_EQ(tree.GetOverallState(), 5);
    EXPECT_EQ(tree.FindEntryByTag(u"c"), child);
    // An entry that still has a child is not deleted; the child must go first.
    EXPECT_FALSE(tree.DeleteEntry(parent->item));
    EXPECT_EQ(tree.FindItemByViewId(2), child->item);

    tree.SetDisplayMode(CNavigationArea::kStatesFromOutside);
    // The entry whose viewID is no number neither throws nor disturbs the valid one before it.
    tree.SetStates(u"<States><ApplicationView viewID='2' state='3'/><ApplicationView viewID='x' state='1'/></States>");
    EXPECT_EQ(child->state, 3);
    tree.SetStates(u"<broken");
    EXPECT_EQ(child->state, 3);
    EXPECT_TRUE(tree.DeleteEntry(child->item));
    EXPECT_EQ(tree.FindItemByViewId(2), nullptr);
}

TEST(SharedIconsTest, LoadedOncePerProcessWhileAnyWindowLives)
{
    // Earlier tests in the same process may have loaded the icons, so the count is compared with
    // its value here and not with a fixed number.
    const int before = SharedIconLoadCount();
    LoadSharedIcons();
    LoadSharedIcons();
    EXPECT_EQ(SharedIconLoadCount(), before + 1);
    ReleaseSharedIcons();
    // Two loads need two releases; after the first the images must still be there.
    EXPECT_FALSE(LookupResourceIcon(16).isNull());
    ReleaseSharedIcons();
    EXPECT_TRUE(LookupResourceIcon(16).isNull());
    EXPECT_TRUE(LookupResourceIcon(38).isNull());
}
