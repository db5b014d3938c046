/*
 * Paints one cell's background and text, leaving the canvas state as it was.
 */
#include "monitor/forms/Drawfunctions.h"

#include <QPainter>

namespace monitor::forms {

int DrawCell(QPainter& canvas, QRect rect, int indent, const QColor& textColour, const QColor& background,
             const QString& text, int flags)
{
    canvas.save();
    canvas.setBrush(QBrush(background, Qt::SolidPattern));
    canvas.setPen(QPen(background));
    // Filled before the left edge moves, so the indent strip gets the background too.
    canvas.fillRect(rect, background);
    rect.setLeft(rect.left() + indent);
    canvas.setPen(QPen(textColour));
    canvas.drawText(rect, flags, text);
    canvas.restore();
    return 0;
}

} // namespace monitor::forms
