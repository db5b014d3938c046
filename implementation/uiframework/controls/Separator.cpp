/*
 * Paints a dark row with a light row below it across the middle of the widget.
 */
#include "implementation/uiframework/controls/Separator.h"

#include <QPainter>

namespace uiframework {

void CSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Button));
    // A height of 20 puts the rows at 9 and 10.
    const int y = area.top() + (area.height() - 1) / 2;
    const int x = area.left() + 2;
    const int width = area.width() - 4;
    if (width <= 0)
        return;
    painter.fillRect(x, y, width, 1, palette().color(QPalette::Dark));
    painter.fillRect(x, y + 1, width, 1, palette().color(QPalette::Light));
}

} // namespace uiframework
