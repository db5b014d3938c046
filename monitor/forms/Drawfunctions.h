#pragma once
// The cell painter of the device lists.
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace monitor::forms {

// Fills the rectangle with the background colour, moves its left edge right by the indent and draws
// the text in the text colour inside it with the Qt alignment and text flags given. Returns 0.
int DrawCell(QPainter& canvas, QRect rect, int indent, const QColor& textColour, const QColor& background,
             const QString& text, int flags);

} // namespace monitor::forms
