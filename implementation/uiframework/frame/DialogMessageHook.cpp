/*
 * Moves the focus from pane to pane when Tab or Shift+Tab is pressed at the edge of one. A single
 * table, shared by all owners, holds their panes together with the event filter; AddWindow,
 * RemoveWindow and the destructor change it and then let UpdateFilter follow. For a key press the
 * filter looks up the pane around the target, compares the target with that pane's tab stops and
 * asks FindSlot where to go. The table has no lock, so the calls belong on the GUI thread.
 */
#include "implementation/uiframework/frame/DialogMessageHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <array>
#include <map>
#include <memory>

namespace uiframework {
namespace {

using Panes = std::array<QPointer<QWidget>, CDialogMessageHook::kSlotCount>;

// Qt::StrongFocus and Qt::WheelFocus contain the TabFocus bit and pass; Qt::ClickFocus alone does
// not.
bool TakesTab(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

class TabFilter;

// The owner pointer serves as a key and is not dereferenced. The panes are QPointers, so a
// destroyed window reads as an empty slot, while its owner's entry stays until it is removed.
struct Table {
    std::map<const CDialogMessageHook*, Panes> owners;
    std::unique_ptr<TabFilter> filter;
};

Table& table()
{
    static Table instance;
    return instance;
}

// The next (or previous) usable slot after `from`, cyclic, `from` itself last; -1 when none.
int FindSlot(const Panes& panes, int from, int step)
{
    // From slot 2 forwards the order is 3, 4, 5, 0, 1, 2. Adding kSlotCount keeps the sum from
    // going below 0: one step back from slot 0 is (0 - 1 + 6) % 6 = 5.
    for (int i = 1; i <= CDialogMessageHook::kSlotCount; ++i) {
        const int slot = (from + step * i + CDialogMessageHook::kSlotCount) % CDialogMessageHook::kSlotCount;
        QWidget* pane = panes[slot];
        if (pane != nullptr && pane->isVisible() && !CDialogMessageHook::TabStops(pane).empty())
            return slot;
    }
    return -1;
}

class TabFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees events of objects of all kinds, so the widget test is what makes the
        // cast of watched below valid.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        // Ctrl+Tab stays with the widgets; a QTabWidget, for one, changes pages with it.
        if (modifiers & Qt::ControlModifier)
            return false;
        const bool backwards = key->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
        auto* target = static_cast<QWidget*>(watched);
        // A copy: moving the focus may run code that files or removes windows.
        const auto owners = table().owners;
        for (const auto& [owner, panes] : owners)
            for (int slot = 0; slot < CDialogMessageHook::kSlotCount; ++slot) {
                QWidget* pane = panes[slot];
                if (pane == nullptr || (pane != target && !pane->isAncestorOf(target)))
                    continue;
                const std::vector<QWidget*> stops = CDialogMessageHook::TabStops(pane);
                if (stops.empty())
                    return false;
                if (target != (backwards ? stops.front() : stops.back()))
                    return false;  // inside the pane: Qt's focus chain
                // This can be the same slot again when no other pane is usable; the focus then
                // wraps round inside the pane.
                const int next = FindSlot(panes, slot, backwards ? -1 : 1);
                if (next < 0)
                    return false;
                const std::vector<QWidget*> nextStops = CDialogMessageHook::TabStops(panes[next]);
                QWidget* focus = backwards ? nextStops.back() : nextStops.front();
                focus->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                // Consumes the key, or Qt would move the focus one widget further.
                return true;
            }
        return false;
    }
};

// Has to run after a change to the owners. The filter is taken off the application before it is
// destroyed.
void UpdateFilter()
{
    Table& t = table();
    if (t.owners.empty()) {
        if (t.filter != nullptr && qApp != nullptr)
            qApp->removeEventFilter(t.filter.get());
        t.filter.reset();
    } else if (t.filter == nullptr && qApp != nullptr) {
        t.filter = std::make_unique<TabFilter>();
        qApp->installEventFilter(t.filter.get());
    }
}

} // namespace

CDialogMessageHook::~CDialogMessageHook()
{
    if (table().owners.erase(this) != 0)
        UpdateFilter();
}

bool CDialogMessageHook::AddWindow(const CDialogMessageHook* owner, int slot, QWidget* window)
{
    if (slot < 0 || slot >= kSlotCount || qApp == nullptr)
        return false;
    // The first window of an owner creates its entry with the other slots empty; a window already
    // in the slot is replaced.
    table().owners[owner][slot] = window;
    UpdateFilter();
    return true;
}

void CDialogMessageHook::RemoveWindow(const CDialogMessageHook* owner, int slot)
{
    auto& owners = table().owners;
    const auto it = owners.find(owner);
    if (slot < 0 || slot >= kSlotCount || it == owners.end())
        return;
    it->second[slot] = nullptr;
    bool any = false;
    // Destroyed windows count as empty, so clearing one slot can drop an owner whose other slots
    // were not cleared by a call.
    for (const auto& window : it->second)
        any = any || window != nullptr;
    if (!any)
        owners.erase(it);
    UpdateFilter();
}

QWidget* CDialogMessageHook::GetWindow(const CDialogMessageHook* owner, int slot)
{
    const auto& owners = table().owners;
    const auto it = owners.find(owner);
    return it != owners.end() && slot >= 0 && slot < kSlotCount ? it->second[slot].data() : nullptr;
}

bool CDialogMessageHook::IsInstalled() { return table().filter != nullptr; }

std::vector<QWidget*> CDialogMessageHook::TabStops(QWidget* pane)
{
    std::vector<QWidget*> stops;
    if (pane == nullptr)
        return stops;
    // The focus chain is a ring through the whole window, so the walk ends when it is back at the
    // pane. A widget with a focus proxy is left out, because the proxy takes the focus in its
    // place and is listed itself if it lies in the pane.
    for (QWidget* w = pane->nextInFocusChain(); w != nullptr && w != pane; w = w->nextInFocusChain())
        if (pane->isAncestorOf(w) && TakesTab(w) && (w->focusProxy() == nullptr))
            stops.push_back(w);
    if (stops.empty() && TakesTab(pane))
        stops.push_back(pane);
    return stops;
}

} // namespace uiframework
