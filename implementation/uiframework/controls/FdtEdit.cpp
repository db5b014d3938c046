/*
 * Puts each paste asked for by PasteMessage or the standard context menu behind an optional
 * yes-or-no callback.
 */
#include "implementation/uiframework/controls/FdtEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include <memory>

namespace uiframework {

void CFdtEdit::PasteMessage()
{
    bool allowed = true;
    try {
        allowed = !pasteFilter_ || pasteFilter_();
    } catch (...) {
        // A filter that throws counts as a refusal, so nothing is inserted.
        allowed = false;
    }
    if (allowed)
        paste();
}

void CFdtEdit::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste")) {
            // The built-in paste slot would insert without asking, so it is cut off first.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { PasteMessage(); });
        }
    menu->exec(event->globalPos());
}

} // namespace uiframework
