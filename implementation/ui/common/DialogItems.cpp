/*
 * Places a view's windows by dialog units and finds them again by item id.
 */
#include "implementation/ui/common/DialogItems.h"

#include <QWidget>

namespace ui {

QWidget* CDialogItems::Place(int item, QWidget* window, int x, int y, int width, int height)
{
    // Each value is rounded down separately: a height of 14 units gives 22 pixels.
    window->setGeometry(DialogX(x), DialogY(y), DialogX(width), DialogY(height));
    items_[item] = window;
    return window;
}

QWidget* CDialogItems::Get(int item) const
{
    const auto it = items_.find(item);
    return it == items_.end() ? nullptr : it->second.data();
}

} // namespace ui
