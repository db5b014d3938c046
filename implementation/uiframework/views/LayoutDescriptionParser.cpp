/*
 * Turns a layout description in XML into navigation entries and finished views. Parse first
 * replaces the tree, if the description has entries, then builds each view and hands it to the
 * controller, and last selects an entry, so that the view exists by then. A page gets its layout
 * manager and label width before its controls, and is arranged after the last one. The label width
 * is a global, changed for the duration of a build and restored by a scope object. Text that does
 * not load changes nothing, whereas an unreadable flag throws out of Parse and leaves the steps
 * done so far.
 */
#include "implementation/uiframework/views/LayoutDescriptionParser.h"

#include "implementation/uiframework/controls/ControlFactory.h"
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/FdtControl.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/LayoutManagers.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "implementation/uiframework/frame/QtText.h"
#include "implementation/uiframework/views/ApplicationViews.h"
#include "platform/msxml/XmlNodeList.h"

#include <QFontMetrics>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <optional>

namespace uiframework {

namespace {

using namespace layout;

// Restores the label width when a view is built (also when building fails).
class LabelWidthScope {
public:
    // Scopes nest: if a container widens 160 to 210, a page inside starts from 210 and returns to
    // it, and the container returns to 160.
    LabelWidthScope() : saved_(g_labelWidth) {}
    ~LabelWidthScope() { g_labelWidth = saved_; }
    LabelWidthScope(const LabelWidthScope&) = delete;
    LabelWidthScope& operator=(const LabelWidthScope&) = delete;

private:
    int saved_;
};

// A missing attribute reads as 0.
unsigned ReadUnsigned(const msxml::XmlNode& node, const char* path)
{
    return ParseDecimalLenient(ReadXPathValue(node, path, u"0"));
}

// A help context id that does not read gives 0.
unsigned ReadHelpContextId(const msxml::XmlNode& node)
{
    // An unreadable help id costs the view its help context, not its existence.
    try {
        return ReadUnsigned(node, "./@helpContextId");
    } catch (...) {
        return 0;
    }
}

// Any text that is not a whole decimal number counts as a divider wanted; so does a failed read.
bool ReadVerticalDivider(const msxml::XmlNode& node)
{
    try {
        // So a missing attribute or 0 gives no divider, 2 gives one, and x fails to convert and
        // gives one too.
        return CConversions::to_long(ReadXPathValue(node, "./@verticalDivider", u"0"), 10) != 0;
    } catch (...) {
        return true;
    }
}

} // namespace

// Has to run before Parse. The pointers are kept without ownership, so they must outlive the
// parsing; controller and navigation may be null, and the steps that need them are then skipped.
void CLayoutDescriptionParser::Init(QWidget* parent, IUIController* controller, INavigationArea* navigation,
                                    ITextResource* provider)
{
    parent_ = parent;
    controller_ = controller;
    navigation_ = navigation;
    provider_ = provider;
}

void CLayoutDescriptionParser::Parse(const std::u16string& layout)
{
    const auto document = LoadXmlText(layout);
    if (!document)
        return;
    const msxml::XmlNode root = document->asNode();
    // The navigation area is expected to be the tree widget itself as well; if it is not, no
    // selection is remembered and no first entry is chosen.
    auto* tree = dynamic_cast<QTreeWidget*>(navigation_);
    // Optional keeps no selection apart from a selected entry with view id 0. The id is copied
    // because the items are deleted during the parse.
    std::optional<unsigned> remembered;
    if (tree != nullptr && tree->currentItem() != nullptr)
        if (TreeItemInfo* info = navigation_->GetItemInfo(tree->currentItem()))
            remembered = info->viewId;

    const bool hadEntries = ParseNavigationArea(root);
    ParseApplicationArea(root);

    if (!hadEntries || navigation_ == nullptr)
        return;
    QTreeWidgetItem* item = nullptr;
    // A remembered view that has no entry any more is not replaced by the first one: with 2
    // remembered and entries 5 and 6, nothing is selected here.
    if (remembered)
        item = navigation_->FindItemByViewId(*remembered);
    else if (tree != nullptr)
        item = tree->topLevelItem(0);
    if (item == nullptr)
        return;
    if (TreeItemInfo* info = navigation_->GetItemInfo(item))
        navigation_->SelectView(info->viewId);
    if (tree != nullptr)
        tree->setFocus();
}

bool CLayoutDescriptionParser::ParseNavigationArea(const msxml::XmlNode& root)
{
    const msxml::XmlNodeList entries = root.selectNodes(kNavigationEntries);
    // The old entries go only when there are new ones to take their place.
    if (!entries.empty() && navigation_ != nullptr) {
        navigation_->DeleteAll();
        for (const msxml::XmlNode& entry : entries)
            ParseEntry(nullptr, entry);
    }
    // Only the exact text 1 hides the area, and no other value shows it again.
    if (ReadXPathValue(root, kNavigationHide, u"0") == u"1" && controller_ != nullptr)
        controller_->HideNavigationArea(true);
    // Reports what the description holds, even without a navigation area to fill; the caller tests
    // for that separately.
    return !entries.empty();
}

void CLayoutDescriptionParser::ParseEntry(void* parentItem, const msxml::XmlNode& node)
{
    if (navigation_ == nullptr)
        return;
    auto* parent = static_cast<QTreeWidgetItem*>(parentItem);
    const std::u16string label = ReadXPathValue(node, "./@label", u"");
    const unsigned viewId = ReadUnsigned(node, "./@assignedApplicationViewId");
    const std::u16string tag = ReadXPathValue(node, "./@tag", u"");
    // The last sibling at this level. Inserting after it keeps the order of the description; it
    // stays null for the first entry of a level.
    QTreeWidgetItem* after = nullptr;
    if (parent != nullptr && parent->childCount() > 0)
        after = parent->child(parent->childCount() - 1);
    else if (auto* tree = dynamic_cast<QTreeWidget*>(navigation_); parent == nullptr && tree != nullptr &&
                                                                  tree->topLevelItemCount() > 0)
        after = tree->topLevelItem(tree->topLevelItemCount() - 1);
    TreeItemInfo* info = navigation_->AddEntry(viewId, label, parent, after);
    if (info == nullptr)
        return;
    info->tag = tag;
    // The new item becomes the parent, so the tree nests as deep as the description does.
    for (const msxml::XmlNode& child : node.selectNodes(kSubEntries))
        ParseEntry(info->item, child);
}

void CLayoutDescriptionParser::ParseApplicationArea(const msxml::XmlNode& root)
{
    const msxml::XmlNode area = root.selectSingleNode(kApplicationArea);
    if (!area)
        return;
    for (const msxml::XmlNode& child : area.childNodes()) {
        // Whitespace text and comments are child nodes too.
        if (child.nodeType() != msxml::XmlNodeType::Element)
            continue;
        const std::string name = child.nodeName();
        IApplicationView* view = nullptr;
        if (name == kGenericView)
            view = CreateGenericView(child);
        else if (name == kTabbedContainer)
            view = CreateTabbedContainer(child);
        // Without a controller nobody would take the view, so it is deleted here.
        if (view == nullptr || controller_ == nullptr) {
            delete view;
            continue;
        }
        const int viewId = static_cast<int>(view->GetViewId());
        // A view with this id from an earlier parse makes way for the new one. Within one
        // description, the later of two views with the same id stays.
        controller_->RemoveApplicationView(viewId);
        controller_->AddApplicationView(viewId, view);
    }
}

int CLayoutDescriptionParser::MeasureLabels(const msxml::XmlNode& node, QWidget* view)
{
    int widest = 0;
    // Measured in the font of the widget that was passed in, or the default font without one.
    const QFontMetrics metrics(view != nullptr ? view->font() : QFont());
    // A label without a value measures as empty text; with no labels at all the result is 0.
    for (const msxml::XmlNode& label : node.selectNodes(kChildLabels))
        widest = std::max(widest, metrics.horizontalAdvance(ToQString(label.nodeValue16().value_or(u""))));
    return widest;
}

CApplicationViewBase* CLayoutDescriptionParser::BuildPage(const msxml::XmlNode& node, QWidget* parent, bool tabPage)
{
    LabelWidthScope labelWidth;
    const unsigned viewId = ReadUnsigned(node, "./@viewId");
    // Throws on text that is not a flag. This happens before the view is created, so nothing has
    // to be undone.
    const bool autoSize = CConversions::to_bool(ReadXPathValue(node, "./@autoSizeLables", u"0"));
    const std::u16string managerName = ReadXPathValue(node, "./@layoutManager", kDummyLayout);
    const bool divider = ReadVerticalDivider(node);
    const unsigned helpContextId = ReadHelpContextId(node);

    std::unique_ptr<CApplicationViewBase> view;
    if (tabPage)
        view = std::make_unique<CGenericTabbedPage>(parent);
    else
        view = std::make_unique<CGenericApplicationView>(parent);
    // The manager must be in place before the first control, because AddControl hands the layout
    // items to it.
    view->SetLayoutManager(CLayoutManagerFactory::Instance().CreateLayoutManager(managerName, view.get(), divider));
    view->SetViewId(viewId);
    view->SetController(controller_);
    view->SetHelpContextId(helpContextId);
    view->SetTextProvider(provider_);
    // Has to precede the controls, which take the width when they are created. A page without the
    // flag keeps the width its container has set.
    if (autoSize)
        g_labelWidth = MeasureLabels(node, view->GetWindowHandle());

    ICustomControlFactory* custom = controller_ != nullptr ? controller_->GetCustomControlFactory() : nullptr;
    for (const msxml::XmlNode& child : node.childNodes()) {
        std::unique_ptr<IFdtControl> control(
            CFdtControlFactory::Instance().CreateControl(child, view.get(), controller_, custom));
        // Not each child describes a control; these are passed over.
        if (control == nullptr)
            continue;
        control->SetViewId(static_cast<int32_t>(viewId));
        // The view refuses a second control with the same id. Ownership is released only on
        // success, so a refused control is destroyed at the end of this round.
        if (view->AddControl(control.get()))
            control.release();
    }
    // Once, after the last control, since positions depend on all items.
    if (ILayoutManager* manager = view->GetLayoutManager())
        manager->Arrange();
    // Until here a throw destroys the half-built view with its controls; now the caller owns it.
    return view.release();
}

IApplicationView* CLayoutDescriptionParser::CreateGenericView(const msxml::XmlNode& node)
{
    return BuildPage(node, parent_, false);
}

IApplicationView* CLayoutDescriptionParser::CreateTabbedContainer(const msxml::XmlNode& node)
{
    LabelWidthScope labelWidth;
    const unsigned viewId = ReadUnsigned(node, "./@viewId");
    const bool autoSize = CConversions::to_bool(ReadXPathValue(node, "./@autoSizeLables", u"0"));
    const unsigned helpContextId = ReadHelpContextId(node);
    auto view = std::make_unique<CGenericTabbedApplicationView>(parent_);
    view->SetViewId(viewId);
    view->SetController(controller_);
    view->SetHelpContextId(helpContextId);
    view->SetTextProvider(provider_);
    // Set before the pages are built, so their controls share the width measured for the
    // container.
    if (autoSize)
        g_labelWidth = MeasureLabels(node, view->GetWindow());
    for (const msxml::XmlNode& child : node.selectNodes(kTabPages)) {
        // The tab control is the parent of the page window, and this scope outlasts the page's
        // own, so the container's width is back for the next page.
        CApplicationViewBase* page = BuildPage(child, view->GetTabControl(), true);
        // The container takes over the page; the first one becomes current without an activation
        // event.
        view->AddPage(ReadXPathValue(child, "./@label", kDefaultPageCaption), page);
    }
    return view.release();
}

} // namespace uiframework
