// Layout descriptions parsed into the navigation tree and views; views with real controls on the
// offscreen platform.
#include "implementation/uiframework/controls/FdtControlBase.h"
#include "implementation/uiframework/controls/TextControl.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/tests/UiFixture.h"
#include "implementation/uiframework/views/ApplicationViews.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

using namespace uiframework;
using namespace uiframework::testing;

namespace {

// The description every DTM control passes: a hidden tree with one entry and no described view.
constexpr char16_t kFiveControlLayout[] =
    u"<UILayoutDescription><NavigationArea hide='1'>"
    u"<Entry label='Bus parameters' assignedApplicationViewId='1000'/></NavigationArea>"
    u"<ApplicationArea/></UILayoutDescription>";

// Lookup helpers over the navigation tree and controller inherited from the fixture. They give 0
// or null instead of failing, so a test checks the result itself.
class ViewsTest : public UiFixture {
protected:
    // Zero stands both for no current item and for an item without entry data, so the tests use
    // nonzero view ids.
    unsigned SelectedViewId()
    {
        QTreeWidgetItem* item = navigation->currentItem();
        TreeItemInfo* info = item != nullptr ? navigation->GetItemInfo(item) : nullptr;
        return info != nullptr ? info->viewId : 0;
    }
    // Null both for an unknown id and for a view of another kind: the tabbed container implements
    // IApplicationView without deriving from CApplicationViewBase, so the cast fails for it.
    CApplicationViewBase* View(int id) { return dynamic_cast<CApplicationViewBase*>(controller.FindApplicationView(id)); }
    CFdtTextControl* Text(CApplicationViewBase& view, int controlId)
    {
        return dynamic_cast<CFdtTextControl*>(view.FindControl(controlId));
    }
};

} // namespace

TEST_F(ViewsTest, FiveControlLayoutHidesTheTreeAndSelectsEntry1000)
{
    // Nothing was selected before this parse, so the parser falls back to the first top-level
    // entry.
    controller.SetLayoutDescription(kFiveControlLayout);
    EXPECT_EQ(navigation->topLevelItemCount(), 1);
    EXPECT_EQ(navigation->topLevelItem(0)->text(0), QStringLiteral("Bus parameters"));
    EXPECT_TRUE(controller.IsNavigationAreaHidden());
    // The application area has no child elements, so no view is registered even though an entry
    // refers to 1000.
    EXPECT_EQ(controller.FindApplicationView(1000), nullptr);
    EXPECT_EQ(SelectedViewId(), 1000u);
    // Selecting asked the edit model for the view the description does not build.
    EXPECT_EQ(model.events, (std::vector<std::string>{"request:1000"}));
}

TEST_F(ViewsTest, ReparseKeepsTheSelectionAndNoEntriesKeepTheTree)
{
    controller.SetLayoutDescription(
        u"<UILayoutDescription><NavigationArea><Entry label='A' assignedApplicationViewId='1' tag='a'>"
        u"<Entry label='A1' assignedApplicationViewId='11'/></Entry>"
        u"<Entry label='B' assignedApplicationViewId='2'/></NavigationArea></UILayoutDescription>");
    // With no earlier selection the first top-level entry wins, here view 1, not its child 11.
    EXPECT_EQ(SelectedViewId(), 1u);
    EXPECT_EQ(navigation->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(navigation->FindEntryByTag(u"a")->viewId, 1u);
    // Leaves view 2 as the selection that the next parse has to carry over.
    navigation->SelectView(2);
    // The parser keeps the selected view id, not the item or its label: the old items are deleted,
    // and the new entry for view 2 is found although its position and label differ.
    controller.SetLayoutDescription(
        u"<UILayoutDescription><NavigationArea><Entry label='X' assignedApplicationViewId='5'/>"
        u"<Entry label='B again' assignedApplicationViewId='2'/></NavigationArea></UILayoutDescription>");
    EXPECT_EQ(navigation->topLevelItemCount(), 2);
    EXPECT_EQ(SelectedViewId(), 2u);
    // A description without entries does not clear the tree, so the two entries of the previous
    // one stay.
    controller.SetLayoutDescription(u"<UILayoutDescription><ApplicationArea/></UILayoutDescription>");
    EXPECT_EQ(navigation->topLevelItemCount(), 2);
    // Text that does not load as XML ends the parse before the tree or any view is touched.
    controller.SetLayoutDescription(u"not xml");
    EXPECT_EQ(navigation->topLevelItemCount(), 2);
}

TEST_F(ViewsTest, DoubleColumnViewPlacesRealControls)
{
    // The divider text x is not a number, which counts as a divider wanted. Control 2 asks for
    // column 1 on the current row; control 3 has no location and goes to the next row of the first
    // column.
    controller.SetLayoutDescription(
        u"<UILayoutDescription><ApplicationArea>"
        u"<GenericView viewId='7' layoutManager='DoubleColumnLayout' verticalDivider='x'>"
        u"<FdtTextControl controlId='1' tag='A' label='First'/>"
        u"<FdtTextControl controlId='2' tag='B' label='Second'><Location column='1' newRow='0'/></FdtTextControl>"
        u"<FdtTextControl controlId='3' tag='C' label='Third'/>"
        u"<Unknown/></GenericView>"
        u"<Other viewId='8'/></ApplicationArea></UILayoutDescription>");
    CApplicationViewBase* view = View(7);
    ASSERT_NE(view, nullptr);
    // The element name decides whether a view is built; Other is neither a generic view nor a
    // tabbed container.
    EXPECT_EQ(controller.FindApplicationView(8), nullptr);
    // The Unknown element yields no control and does not stop the ones around it.
    ASSERT_EQ(view->GetControlCount(), 3u);
    const int w = Text(*view, 1)->GetSize().width;
    // The sum is 396, which starts with the default label width of 160. The later expectations
    // build on it: the second column starts at 396 + 40 = 436 and the divider stands at 396 + 24 =
    // 420.
    EXPECT_EQ(w, 160 + 16 + 10 + 150 + 10 + 50);
    EXPECT_EQ(Text(*view, 1)->GetPosition(), (LayoutPoint{8, 8}));
    EXPECT_EQ(Text(*view, 2)->GetPosition(), (LayoutPoint{w + 40, 8}));
    EXPECT_EQ(Text(*view, 3)->GetPosition(), (LayoutPoint{8, 8 + 32 + 8}));
    // The edit window moved with its control.
    EXPECT_EQ(Text(*view, 2)->GetEdit()->pos(), QPoint(w + 40 + 186, 8));
    ASSERT_NE(view->GetDivider(), nullptr);
    // Two rows of 32 with gaps of 8 end at 88. The divider starts at y = 8 and is 80 high, so it
    // reaches down to the content height checked next.
    EXPECT_EQ(view->GetDivider()->geometry(), QRect(w + 24, 8, 1, 8 + 32 + 8 + 32 + 8 - 8));
    EXPECT_EQ(view->GetContentSize().height, 88);

    // The list follows the ascending control ids, because the view keeps its controls in a map;
    // here that equals the order in the description.
    EXPECT_EQ(Narrow(view->GetControlList()),
              "<ListOfControls id=\"7\"><Control tag=\"A\"/><Control tag=\"B\"/><Control tag=\"C\"/></ListOfControls>");
}

TEST_F(ViewsTest, SetControlDataByTagAndViewState)
{
    // The apostrophe in the second tag would end a quoted literal in a selection expression, so
    // this tag shows that matching works by plain comparison.
    controller.SetLayoutDescription(
        u"<UILayoutDescription><NavigationArea><Entry label='V' assignedApplicationViewId='3'/></NavigationArea>"
        u"<ApplicationArea><GenericView viewId='3' layoutManager='SingleColumnLayout'>"
        u"<FdtTextControl controlId='1' tag='A'/><FdtTextControl controlId='2' tag=\"it's\"/>"
        u"<FdtTextControl controlId='3' tag='C'/></GenericView></ApplicationArea></UILayoutDescription>");
    CApplicationViewBase* view = View(3);
    ASSERT_NE(view, nullptr);
    // The parser builds views before it selects an entry, so view 3 already exists when its entry
    // is selected and is active once the call returns.
    EXPECT_TRUE(view->IsActive());
    EXPECT_EQ(view->GetViewState(), 0);
    // No data element below names tag C, so this text must survive the load.
    Text(*view, 3)->GetEdit()->setText(QStringLiteral("kept"));
    // One element per case: modified, refreshing, and a tag that no control has, which is passed
    // over.
    controller.SetControlData(3, u"<Data><ControlData tag='A' value='12' modified='1'/>"
                                 u"<ControlData tag=\"it's\" value='x' refreshing='1'/>"
                                 u"<ControlData tag='Z' value='no one'/></Data>");
    EXPECT_EQ(Text(*view, 1)->GetEdit()->text(), QStringLiteral("12"));
    EXPECT_EQ(Text(*view, 2)->GetEdit()->text(), QStringLiteral("x"));
    EXPECT_EQ(Text(*view, 3)->GetEdit()->text(), QStringLiteral("kept"));
    EXPECT_EQ(Text(*view, 1)->GetStatus(), 1);
    EXPECT_EQ(Text(*view, 2)->GetStatus(), 2);
    // Statuses 1 and 2: the largest, 2, maps to view state 1, which the tree shows.
    EXPECT_EQ(view->GetViewState(), 1);
    // Only the second control is addressed; the first keeps status 1. The unavailable control now
    // has the largest status, which maps to view state 5.
    controller.SetControlData(3, u"<Data><ControlData tag=\"it's\" value='x' available='0'/></Data>");
    EXPECT_EQ(view->GetViewState(), 5);
    // Attributes left out fall back to their normal values, so both statuses return to 0 and the
    // view state follows.
    controller.SetControlData(3, u"<Data><ControlData tag=\"it's\" value='x'/><ControlData tag='A' value='1'/></Data>");
    EXPECT_EQ(view->GetViewState(), 0);
    // Data that does not load leaves each control as it was, so the first one still shows 1.
    controller.SetControlData(3, u"<broken");
    EXPECT_EQ(Text(*view, 1)->GetEdit()->text(), QStringLiteral("1"));
}

TEST_F(ViewsTest, ActivationRegistersWithTheToolTipRelayOnce)
{
    // Built without parser or controller: registration with the relay depends on activation alone.
    CGenericApplicationView view(&splitter);
    CToolTipRelay& relay = CToolTipRelay::Instance();
    view.Activate();
    view.Activate();
    EXPECT_TRUE(relay.Contains(&view));
    // The view is already listed, so the relay refuses it and keeps one registration despite two
    // activations.
    EXPECT_FALSE(relay.AddView(&view));
    view.Deactivate();
    EXPECT_FALSE(relay.Contains(&view));
    // The second call finds the view inactive and returns, so the relay has nothing left to
    // remove.
    view.Deactivate();
    EXPECT_FALSE(relay.RemoveView(&view));
}

TEST_F(ViewsTest, TabbedContainerWithAutoSizedLabels)
{
    // The label width is a global shared by all tests; checking the start value gives the later
    // check for its restoration a meaning.
    ASSERT_EQ(g_labelWidth, 160);
    controller.SetLayoutDescription(
        u"<UILayoutDescription><ApplicationArea><TabbedContainer viewId='9' autoSizeLables='1'>"
        u"<GenericView viewId='91' label='A much longer page caption'><FdtTextControl controlId='1' tag='A'/></GenericView>"
        u"<GenericView viewId='92'><FdtTextControl controlId='1' tag='B'/></GenericView>"
        u"</TabbedContainer></ApplicationArea></UILayoutDescription>");
    // The container widened the labels while its pages were built and put the old width back on
    // the way out.
    EXPECT_EQ(g_labelWidth, 160);
    auto* tabbed = dynamic_cast<CTabbedApplicationViewBase*>(controller.FindApplicationView(9));
    ASSERT_NE(tabbed, nullptr);
    ASSERT_EQ(tabbed->GetPageCount(), 2);
    // The second page has no label attribute and takes the default caption.
    EXPECT_EQ(tabbed->GetTabControl()->tabText(1), QStringLiteral("GenericView"));
    EXPECT_EQ(tabbed->GetCurrentPage()->GetViewId(), 91u);
    // Pages other than the current one are disabled until their tab is chosen.
    EXPECT_FALSE(tabbed->GetPage(1)->GetWindow()->isEnabled());
    // The pages' controls took the width of the widest caption.
    auto* page = dynamic_cast<CApplicationViewBase*>(tabbed->GetPage(0));
    // Control ids need to be unique within one view only; both pages use id 1.
    auto* control = dynamic_cast<CFdtTextControl*>(page->FindControl(1));
    const int expected = QFontMetrics(page->GetWindowHandle()->font()).horizontalAdvance(
        QStringLiteral("A much longer page caption"));
    // The control took the width when it was created, so it keeps it after the global went back to
    // 160.
    EXPECT_EQ(control->GetLabelWidth(), expected);

    tabbed->SetController(&controller);
    // Qt's change signal drives the rest: the old page is disabled and deactivated, the new one
    // enabled and activated, then its id is reported.
    tabbed->GetTabControl()->setCurrentIndex(1);
    EXPECT_TRUE(tabbed->GetPage(1)->GetWindow()->isEnabled());
    // The event names the page, 92, not the container, 9.
    EXPECT_EQ(model.events.back(), "activated:92");
}

TEST_F(ViewsTest, BadAutoSizeTextStopsTheParseWithTheConversionError)
{
    // The navigation area is parsed first, so the entry is already in the tree when the unreadable
    // flag throws; the selection step at the end is not reached.
    EXPECT_THROW(controller.SetLayoutDescription(
                     u"<UILayoutDescription><NavigationArea><Entry assignedApplicationViewId='4'/></NavigationArea>"
                     u"<ApplicationArea><GenericView viewId='4' autoSizeLables='maybe'/></ApplicationArea>"
                     u"</UILayoutDescription>"),
                 std::runtime_error);
    EXPECT_EQ(navigation->topLevelItemCount(), 1);
    // The flag is read before the width would be changed, and the scope object would restore it in
    // any case.
    EXPECT_EQ(g_labelWidth, 160);
}
