// The station-address combo box against a recording owner, the dialog layout manager, the
// windows placed in dialog units, and the edit models' one view on a real controller.
#include "implementation/ui/common/CustomComboBoxControl.h"
#include "implementation/ui/common/DialogItems.h"
#include "implementation/ui/common/LayoutManager.h"
#include "implementation/ui/common/ModelViews.h"
#include "implementation/uiframework/controls/FdtControlBase.h"
#include "implementation/uiframework/core/TextProvider.h"
#include "implementation/uiframework/frame/FdtSplitterWindow.h"
#include "implementation/uiframework/frame/UIController.h"
#include "implementation/uiframework/frame/SharedIcons.h"
#include "implementation/uiframework/views/ApplicationViews.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

using namespace ui;
using uiframework::CFdtControlBase;

namespace {

// Writes the box's callbacks as strings into one list, so a test checks their order as well as
// their number. `modified` is the answer the box gets when it asks whether its value differs.
class Owner : public CCustomComboBoxCallbackBase {
public:
    void OnValueAccepted(int id) override { events.push_back("accepted " + std::to_string(id)); }
    bool IsValueModified(int) override { return modified; }
    void OnValueState(int id, bool valid) override
    {
        events.push_back("state " + std::to_string(id) + (valid ? " valid" : " invalid"));
    }
    // Hands the log over and leaves it empty, so the next expectation sees just the events that
    // came after this call.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
    bool modified = false;
};

class AddressBoxTest : public ::testing::Test {
protected:
    // The 2 is the box's id and comes back in the events, as in "accepted 2". The box keeps using
    // the owner and the view, so both are declared before it: they are built earlier and destroyed
    // later.
    AddressBoxTest() : view(nullptr), box(&owner, &view, 2)
    {
        uiframework::LoadSharedIcons();
        combo = new QComboBox(view.GetWindowHandle());
        icon = new QLabel(view.GetWindowHandle());
        box.Attach(icon, combo);
        box.SetTextProvider(&texts);
        // These four are the whole list, so 4 and 5 serve the tests as numbers that are not
        // listed.
        for (unsigned long a : {0ul, 3ul, 7ul, 126ul})
            box.AddAddress(a);
    }
    ~AddressBoxTest() override { uiframework::ReleaseSharedIcons(); }
    // Sends real key clicks to the line edit, so the box sees one change per character, as from a
    // user. For an empty text no key follows and the clearing alone remains.
    void Type(const QString& text)
    {
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), text);
    }

    uiframework::CTextProvider texts;
    Owner owner;
    uiframework::CGenericApplicationView view;
    CCustomComboBoxControl box;
    QComboBox* combo = nullptr;
    QLabel* icon = nullptr;
};

TEST_F(AddressBoxTest, AListedChoiceIsAcceptedBeforeTheStateIsReported)
{
    box.SelectText(u"7");
    EXPECT_EQ(box.GetText(), u"7");
    EXPECT_EQ(owner.Take(), (std::vector<std::string>{"accepted 2", "state 2 valid"}));
    EXPECT_EQ(CFdtControlBase::ShownIconId(icon), CCustomComboBoxControl::kIconNeutral);
    // Set before the next selection because the box picks its icon while it handles that
    // selection.
    owner.modified = true;
    box.SelectText(u"3");
    EXPECT_EQ(CFdtControlBase::ShownIconId(icon), CCustomComboBoxControl::kIconModified);
    EXPECT_EQ(icon->toolTip(), "This value is modified!");
}

TEST_F(AddressBoxTest, TypingOnlyChecksAndEnterOrLeavingAccepts)
{
    struct Case {
        QString typed;
        bool valid;
    };
    // "007" is refused although 7 is listed, so the typed text has to match an entry as written
    // and not by its number. "5" is a number that is not listed.
    for (const Case& c : {Case{"7", true}, Case{"007", false}, Case{"5", false}, Case{"", false}, Case{"126", true}}) {
        SCOPED_TRACE(c.typed.toStdString());
        Type(c.typed);
        // On the way to "126" the field holds "1" and "12", which are not listed. State reports
        // are allowed meanwhile, but no acceptance.
        const auto typing = owner.Take();
        for (const auto& e : typing)
            EXPECT_NE(e, "accepted 2");
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        std::vector<std::string> expected;
        if (c.valid)
            expected.push_back("accepted 2");
        // A valid text is accepted first and reported second; an invalid one gives the report
        // alone.
        expected.push_back(c.valid ? "state 2 valid" : "state 2 invalid");
        EXPECT_EQ(owner.Take(), expected);
        EXPECT_EQ(CFdtControlBase::ShownIconId(icon),
                  c.valid ? CCustomComboBoxControl::kIconNeutral : CCustomComboBoxControl::kIconInvalid);
        if (!c.valid) {
            EXPECT_EQ(icon->toolTip(), "##INVALID_ADDRESS");
        }
    }
    Type("3");
    owner.Take();
    // Losing the focus accepts the typed text just as Return does, with the same two events.
    box.OnKillFocus();
    EXPECT_EQ(owner.Take(), (std::vector<std::string>{"accepted 2", "state 2 valid"}));
}

TEST_F(AddressBoxTest, ClearingTheSelectionLeavesTheBoxInvalid)
{
    box.SelectText(u"3");
    owner.Take();
    // Index -1 selects nothing. The box then reports itself invalid without accepting anything,
    // and Validate agrees.
    box.SelectIndex(-1);
    EXPECT_EQ(owner.Take(), std::vector<std::string>{"state 2 invalid"});
    EXPECT_FALSE(box.Validate());
    box.SelectText(u"4");  // not listed
    EXPECT_EQ(owner.Take(), std::vector<std::string>{"state 2 invalid"});
}

TEST(LayoutManager, ControlsKeepTheirDistancesToTheirAnchors)
{
    // Captured: area 0,0 200x100; control at 10,20 size 30x10 (right gap 160, bottom gap 70).
    CLayoutManager::Item item;
    item.control = QRect(10, 20, 30, 10);
    item.area = QRect(0, 0, 200, 100);
    struct Case {
        int anchors;
        QRect expected;  // in an area of 0,0 300x150
    };
    using L = CLayoutManager;
    // Left and bottom: y is 150 - 70 - 10 = 70. All four: width 300 - 10 - 160 = 130 and height
    // 150 - 20 - 70 = 60. Right and top: x is 300 - 160 - 30 = 110. Without anchors the control
    // stays where it was captured.
    for (const Case& c : {Case{L::kLeft | L::kBottom, QRect(10, 70, 30, 10)},
                          Case{L::kLeft | L::kRight | L::kTop | L::kBottom, QRect(10, 20, 130, 60)},
                          Case{L::kRight | L::kTop, QRect(110, 20, 30, 10)}, Case{0, QRect(10, 20, 30, 10)}}) {
        item.anchors = c.anchors;
        EXPECT_EQ(CLayoutManager::ComputeRect(item, 0, 0, 300, 150), c.expected) << c.anchors;
    }
}

TEST(LayoutManager, AViewBelowItsTemplateSizeIsLaidOutAtTemplateSizeUnlessToldOtherwise)
{
    QWidget parent;
    auto* list = new QWidget(&parent);
    list->setGeometry(10, 10, 180, 60);
    CLayoutManager layout(QSize(200, 100));
    layout.AddLayoutItem(1, CLayoutManager::kLeft | CLayoutManager::kRight | CLayoutManager::kTop |
                                CLayoutManager::kBottom);
    // If this replaced the first anchors, the list would keep its width of 180 in the wider area
    // instead of growing to 380.
    layout.AddLayoutItem(1, CLayoutManager::kLeft);  // registered once
    auto find = [&](int id) { return id == 1 ? list : nullptr; };
    // The captured gaps are 10 on the left, top and right and 30 at the bottom. At 400x200 this
    // gives 400 - 20 = 380 by 200 - 40 = 160.
    layout.CaptureLayout(QRect(0, 0, 200, 100), find);
    layout.ApplyLayout(QRect(0, 0, 400, 200), {}, find);
    EXPECT_EQ(list->geometry(), QRect(10, 10, 380, 160));
    // 100x50 is below the template, so the list is laid out for 200x100 and keeps 180x60. The
    // scroll position is then taken off its origin: 10 - 20 = -10 and 10 - 5 = 5.
    layout.ApplyLayout(QRect(0, 0, 100, 50), QPoint(20, 5), find);
    EXPECT_EQ(list->geometry(), QRect(-10, 5, 180, 60));
    layout.SetNoMinimumSize(true);
    // Without the minimum the real client size counts: 100 - 20 = 80 by 50 - 40 = 10.
    layout.ApplyLayout(QRect(0, 0, 100, 50), {}, find);
    EXPECT_EQ(list->geometry(), QRect(10, 10, 80, 10));
}

TEST(DialogItems, AWindowIsPlacedInDialogUnitsAndFoundByItsIdWhileItLives)
{
    QWidget page;
    CDialogItems items;
    auto* label = new QLabel(&page);
    EXPECT_EQ(items.Place(7, label, 10, 8, 58, 16), label);
    // Here a horizontal unit is 1.5 pixels and a vertical one 1.625: 10 becomes 15, 58 becomes 87,
    // 8 becomes 13 and 16 becomes 26.
    EXPECT_EQ(label->geometry(), QRect(15, 13, 87, 26));
    EXPECT_EQ(items.Get(7), label);
    EXPECT_EQ(items.Get(8), nullptr);
    // The deleted label is no longer found, yet its entry stays, so the collection does not count
    // as empty.
    delete label;
    EXPECT_EQ(items.Get(7), nullptr);
    EXPECT_FALSE(items.IsEmpty());
}

// A view as the edit models make theirs: a real view whose initialisation can fail.
class ModelView : public uiframework::CApplicationViewBase {
public:
    // The view keeps a reference to `deleted` and writes to it in its destructor, so the flag has
    // to live until the view is gone.
    ModelView(bool failing, bool& deleted) : CApplicationViewBase(201, nullptr), failing_(failing), deleted_(deleted) {}
    ~ModelView() override { deleted_ = true; }
    void OnInitDialog()
    {
        if (failing_)
            throw std::runtime_error("no DTM interface");
    }

private:
    bool failing_;
    bool& deleted_;
};

TEST(ModelViews, ANewViewIsShownAndAFailingOrRefusedOneIsDeleted)
{
    uiframework::CFdtSplitterWindow splitter;
    splitter.addWidget(new QWidget);
    uiframework::CUIController controller;
    controller.SetSplitter(&splitter);

    bool failedDeleted = false;
    // The exception leaves ShowNewView before the view is registered. The unique_ptr deletes the
    // view during unwinding and id 1 stays free for the next one.
    EXPECT_THROW(ShowNewView(&controller, std::make_unique<ModelView>(true, failedDeleted), 1), std::runtime_error);
    EXPECT_TRUE(failedDeleted);
    EXPECT_EQ(controller.FindApplicationView(1), nullptr);

    bool shownDeleted = false;
    ModelView* shown = ShowNewView(&controller, std::make_unique<ModelView>(false, shownDeleted), 1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetViewId(), 1u);
    EXPECT_EQ(shown->GetController(), &controller);
    EXPECT_EQ(controller.GetActiveViewId(), 1);
    EXPECT_EQ(FindView<ModelView>(&controller, 1), shown);
    EXPECT_EQ(ActiveView<ModelView>(&controller), shown);
    EXPECT_EQ(FindView<ModelView>(nullptr, 1), nullptr);

    bool refusedDeleted = false;
    // Id 1 is taken by now, so the controller refuses the second view. That one is deleted and the
    // first stays registered and alive.
    EXPECT_EQ(ShowNewView(&controller, std::make_unique<ModelView>(false, refusedDeleted), 1), nullptr);
    EXPECT_TRUE(refusedDeleted);
    EXPECT_EQ(FindView<ModelView>(&controller, 1), shown);
    EXPECT_FALSE(shownDeleted);
    // The flags are declared after the controller and so end before it does; the shutdown runs
    // while they still exist.
    controller.Shutdown();
}

} // namespace
