/*
 * Paints a filled circle in the stored colour, which SetColour changes.
 */
#include "driver/forms/RoundIndicator.h"

#include <QPainter>

namespace quandrix {

RoundIndicator::RoundIndicator(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void RoundIndicator::SetColour(std::uint32_t colour)
{
    // Setting the same colour again costs no repaint.
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void RoundIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor::fromRgb(static_cast<QRgb>(colour_)));
    // The inset leaves room for the outline: a 20 by 20 widget gets a 17 by 17 circle.
    painter.drawEllipse(rect().adjusted(1, 1, -2, -2));
}

} // namespace quandrix
