/*
 * Paints a list cell in one pass: it picks the colours, works out the room the icon takes,
 * shortens the caption to what is left, and lets DrawCell fill and write before the icon goes on
 * top.
 */
#include "monitor/forms/DeviceListDelegate.h"

#include "monitor/forms/Drawfunctions.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace monitor::forms {

void DeviceListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor background = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor text = option.palette.color(QPalette::Text);
    int indent = TextIndent;
    const QVariant decoration = index.data(Qt::DecorationRole);
    const QIcon icon = decoration.canConvert<QIcon>() ? decoration.value<QIcon>() : QIcon();
    QSize iconSize;
    if (!icon.isNull()) {
        iconSize = option.decorationSize;
        // The view's own icon size wins when it is set; otherwise the option's decoration size is
        // used.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget); view && view->iconSize().isValid())
            iconSize = view->iconSize();
        // With a 16 pixel icon the indent is 6 + 16 = 22, so a cell 100 wide leaves 78 pixels for
        // the caption.
        indent += iconSize.width();
    }
    const QString caption = index.data(Qt::DisplayRole).toString();
    const QString shown = option.fontMetrics.elidedText(caption, Qt::ElideRight, option.rect.width() - indent);
    painter->save();
    painter->setFont(option.font);
    DrawCell(*painter, option.rect, indent, text, background, shown,
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    // The icon must come after DrawCell, whose background fill covers the whole cell.
    if (!icon.isNull()) {
        const QRect iconRect(option.rect.left(), option.rect.top() + (option.rect.height() - iconSize.height()) / 2,
                             iconSize.width(), iconSize.height());
        icon.paint(painter, iconRect);
    }
    painter->restore();
}

} // namespace monitor::forms
