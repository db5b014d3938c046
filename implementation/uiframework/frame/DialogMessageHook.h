#pragma once
// Tab and Shift+Tab across the panes of a control: each control (the owner) files up to six pane
// windows in slots (0 navigation tree, 1 the shown view, 2 action buttons, 3-5 free). Tab on the
// last tab stop of a pane moves the focus to the first tab stop of the next usable pane, Shift+Tab
// on the first tab stop to the last one of the previous usable pane, both cyclic in slot order;
// inside a pane Qt's own focus chain moves the focus. One application event filter serves every
// owner of the GUI thread and exists while any owner has a window filed.
#include <vector>

class QWidget;

namespace uiframework {

class CDialogMessageHook {
public:
    static constexpr int kSlotCount = 6;

    CDialogMessageHook() = default;
    // Removes whatever the owner still has filed.
    virtual ~CDialogMessageHook();
    CDialogMessageHook(const CDialogMessageHook&) = delete;
    CDialogMessageHook& operator=(const CDialogMessageHook&) = delete;

    // Files the window in the owner's slot; false for a slot outside 0..5 or without a Qt
    // application.
    static bool AddWindow(const CDialogMessageHook* owner, int slot, QWidget* window);
    // Clears the slot; the owner is dropped when none of its slots holds a window any more.
    static void RemoveWindow(const CDialogMessageHook* owner, int slot);
    // The window in the slot (null when empty or gone).
    static QWidget* GetWindow(const CDialogMessageHook* owner, int slot);
    // Whether the application event filter is installed (some owner has a window filed).
    static bool IsInstalled();

    // The tab stops of a pane in focus-chain order: its visible, enabled descendants that take
    // focus by Tab (the pane itself when it has none and takes focus).
    static std::vector<QWidget*> TabStops(QWidget* pane);
};

} // namespace uiframework
