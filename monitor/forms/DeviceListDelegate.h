#pragma once
// Draws the cells of the main window's device list with DrawCell: the list's or the selection's
// background, the list's text colour, the text 6 pixels into the cell (after the state icon in the
// first column), on one line, vertically centred and cut with an ellipsis at its end.
#include <QStyledItemDelegate>

namespace monitor::forms {

class DeviceListDelegate : public QStyledItemDelegate {
public:
    static constexpr int TextIndent = 6;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace monitor::forms
