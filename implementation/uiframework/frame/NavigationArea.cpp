/*
 * Keeps a Qt tree and a record for each entry in step, and turns a change of the current entry
 * into a request to the controller to show its view. The records in entries_ are keyed by tree
 * item, so additions and deletions must go through the methods here. States reach the icons by two
 * paths, chosen by the display mode: SetStates reads them from XML, while OnViewStateChanged
 * collects them from the views. Both end in ShowState.
 */
#include "implementation/uiframework/frame/NavigationArea.h"

#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/QtText.h"
#include "implementation/uiframework/frame/SharedIcons.h"
#include "platform/msxml/XmlNodeList.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <functional>

namespace uiframework {

namespace {

// The framework's state icons: valid, refreshing, modified, valid modified, invalid.
constexpr std::pair<int, int> kDefaultStateIcons[] = {{0, 34}, {5, 29}, {1, 16}, {3, 31}, {4, 30}};

} // namespace

CNavigationArea::CNavigationArea(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    ResetStateIcons();
    // The signal also fires when code changes the current item, which is how SelectView gets a
    // view shown. The current item is null when the tree has none left.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        if (controller_ == nullptr || current == nullptr)
            return;
        if (TreeItemInfo* info = GetItemInfo(current))
            RunGuarded(controller_, "navigation tree",
                       [&] { controller_->ShowApplicationView(static_cast<int>(info->viewId)); });
    });
}

CNavigationArea::~CNavigationArea() = default;

void CNavigationArea::ResetStateIcons()
{
    mapping_.Clear();
    stateIcons_.clear();
    for (const auto& [state, icon] : kDefaultStateIcons)
        SetStateIcon(state, icon);
}

// Entries already in the tree keep their icon until ShowState next runs for them.
void CNavigationArea::SetStateIcon(int state, int iconId)
{
    stateIcons_[state] = iconId;
    mapping_.Add(state, iconId);
}

// The state is recorded even with icons off, so GetOverallState can still read it.
void CNavigationArea::ShowState(TreeItemInfo& info, int state)
{
    info.state = state;
    info.item->setIcon(0, mode_ == kNoIcons ? QIcon() : LookupResourceIcon(IconOfState(state)));
}

// Without a parent the entry goes to the top level. The returned record stays owned by entries_
// and is valid until the entry is deleted.
TreeItemInfo* CNavigationArea::AddEntry(unsigned viewId, const std::u16string& label, QTreeWidgetItem* parent,
                                        QTreeWidgetItem* after)
{
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent, after) : new QTreeWidgetItem(this, after);
    item->setText(0, ToQString(label));
    auto info = std::make_unique<TreeItemInfo>();
    info->viewId = viewId;
    info->item = item;
    TreeItemInfo* raw = info.get();
    entries_[item] = std::move(info);
    ShowState(*raw, 0);
    return raw;
}

TreeItemInfo* CNavigationArea::GetItemInfo(QTreeWidgetItem* item)
{
    const auto it = entries_.find(item);
    return it != entries_.end() ? it->second.get() : nullptr;
}

// Searches in tree order, so with duplicate view ids the first entry wins.
QTreeWidgetItem* CNavigationArea::FindItemByViewId(unsigned viewId)
{
    QTreeWidgetItemIterator it(this);
    for (; *it != nullptr; ++it)
        if (TreeItemInfo* info = GetItemInfo(*it); info != nullptr && info->viewId == viewId)
            return *it;
    return nullptr;
}

TreeItemInfo* CNavigationArea::FindEntryByTag(const std::u16string& tag)
{
    QTreeWidgetItemIterator it(this);
    for (; *it != nullptr; ++it)
        if (TreeItemInfo* info = GetItemInfo(*it); info != nullptr && info->tag == tag)
            return info;
    return nullptr;
}

// Selecting the entry that is already current also returns true, but Qt then sends no change
// signal and the view is not requested again.
bool CNavigationArea::SelectView(unsigned viewId)
{
    QTreeWidgetItem* item = FindItemByViewId(viewId);
    if (item == nullptr)
        return false;
    setCurrentItem(item);
    return true;
}

void CNavigationArea::DeleteRecord(QTreeWidgetItem* item) { entries_.erase(item); }

bool CNavigationArea::DeleteEntry(QTreeWidgetItem* item)
{
    // Deleting a tree item also deletes its children, whose records would then keep dangling keys;
    // hence an entry with children is refused.
    if (item == nullptr || item->childCount() > 0)
        return false;
    // The record goes first, because Qt can report a new current item during the delete and the
    // map must not hold the dying one.
    DeleteRecord(item);
    delete item;
    return true;
}

void CNavigationArea::DeleteChildren(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    while (item->childCount() > 0) {
        QTreeWidgetItem* child = item->child(0);
        // The child has to be emptied first: DeleteEntry would refuse it otherwise, and this loop
        // would not end.
        DeleteChildren(child);
        DeleteEntry(child);
    }
}

void CNavigationArea::DeleteAll()
{
    // With the records gone first, a selection change during clear() finds no record and requests
    // no view.
    entries_.clear();
    clear();
}

void CNavigationArea::ExpandAll()
{
    expandAll();
    if (currentItem() != nullptr)
        scrollToItem(currentItem());
}

void CNavigationArea::CollapseAll() { collapseAll(); }

void CNavigationArea::SetDisplayMode(int mode)
{
    if (mode == mode_)
        return;
    // An unknown mode falls back to kNoIcons. The mode is set before the loop because ShowState
    // reads it to decide whether to draw an icon.
    mode_ = (mode == kStatesFromOutside || mode == kStatesFromViews) ? mode : kNoIcons;
    for (auto& [item, info] : entries_)
        ShowState(*info, 0);
    if (mode_ == kStatesFromViews)
        OnViewStateChanged(-1);
}

// An entry shows the highest state number in its subtree: a view in state 1 with children in
// states 3 and 0 shows 3. An entry whose view is not found counts as 0 itself. The item must not
// be null.
int CNavigationArea::ComputeState(QTreeWidgetItem* item)
{
    TreeItemInfo* info = GetItemInfo(item);
    int state = 0;
    if (info != nullptr && controller_ != nullptr)
        if (IApplicationView* view = controller_->FindApplicationView(static_cast<int>(info->viewId)))
            state = view->GetViewState();
    for (int i = 0; i < item->childCount(); ++i)
        state = std::max(state, ComputeState(item->child(i)));
    if (info != nullptr)
        ShowState(*info, state);
    return state;
}

void CNavigationArea::OnViewStateChanged(int viewId)
{
    if (mode_ != kStatesFromViews)
        return;
    QTreeWidgetItem* item = viewId >= 0 ? FindItemByViewId(static_cast<unsigned>(viewId)) : nullptr;
    if (item != nullptr) {
        // Every ancestor's icon depends on this entry, so the whole branch is computed again from
        // its top. A negative or unknown id refreshes the full tree instead.
        while (item->parent() != nullptr)
            item = item->parent();
        ComputeState(item);
        return;
    }
    for (int i = 0; i < topLevelItemCount(); ++i)
        ComputeState(topLevelItem(i));
}

// Sets every entry with this view id, but does not pass the state on to parents as ComputeState
// does.
void CNavigationArea::SetViewState(unsigned viewId, int state)
{
    for (auto& [item, info] : entries_)
        if (info->viewId == viewId)
            ShowState(*info, state);
}

void CNavigationArea::SetStates(const std::u16string& text)
{
    if (mode_ != kStatesFromOutside)
        return;
    const auto document = LoadXmlText(text);
    if (!document)
        return;
    auto views = document->selectNodes("//ApplicationView");
    for (std::size_t i = 0; i < views.length(); ++i) {
        // The try block sits inside the loop so that one bad element does not stop those after it.
        try {
            const auto node = views.item(i);
            SetViewState(CConversions::to_unsigned_long(ReadXPathValue(node, "./@viewID", u"")),
                         CConversions::to_long(ReadXPathValue(node, "./@state", u"")));
        } catch (const std::exception&) {
            // An element without a usable view id or state is skipped.
        }
    }
}

// Looks at top-level entries only, so states 1 and 4 there give 4, and an empty tree gives 0. A
// child's state counts only where ComputeState has carried it up.
int CNavigationArea::GetOverallState()
{
    int state = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (TreeItemInfo* info = GetItemInfo(topLevelItem(i)))
            state = std::max(state, info->state);
    return state;
}

// The menu is held by a QPointer, which becomes null if the menu is deleted elsewhere.
void CNavigationArea::SetContextMenu(QMenu* menu) { contextMenu_ = menu; }

void CNavigationArea::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    // A right click makes the entry current, and so requests its view, before the menu opens. A
    // click on empty space keeps the current entry.
    if (item != nullptr)
        setCurrentItem(item);
    if (contextMenu_ != nullptr)
        contextMenu_->popup(event->globalPos());
}

} // namespace uiframework
