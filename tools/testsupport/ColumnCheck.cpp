/*
 * Finds text that a laid-out window cannot show in full, by comparing its width in the widget's
 * font, plus margins, with the space available. Each function returns one description per finding,
 * so an empty list means that nothing was cut; a view without a model also gives an empty list.
 * Widths are read as they are at the call, so the layout must be settled first.
 */
#include "tools/testsupport/ColumnCheck.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace testsupport {

QStringList ClippedColumnTexts(const QAbstractItemView& view, const QHeaderView& header)
{
    QStringList clipped;
    const QAbstractItemModel* model = view.model();
    if (model == nullptr)
        return clipped;
    const QFontMetrics headings(header.font());
    const QFontMetrics cells(view.font());
    const int headingMargin = 2 * view.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    // Item views keep this margin plus one pixel at both sides of a cell's text: a style value of
    // 2 gives 6 px, so a 60 px text needs a 66 px column.
    const int cellMargin = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    for (int column = 0; column < header.count(); ++column) {
        if (header.isSectionHidden(column))
            continue;
        const int width = header.sectionSize(column);
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        if (headings.horizontalAdvance(heading) + headingMargin > width)
            clipped << QStringLiteral("heading \"%1\" (%2 px)").arg(heading).arg(width);
        // Goes through top-level rows only; children in a tree model are not measured.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->index(row, column).data().toString();
            if (cells.horizontalAdvance(text) + cellMargin > width)
                clipped << QStringLiteral("\"%1\" under \"%2\" (%3 px)").arg(text, heading).arg(width);
        }
        // The position moves with horizontal scrolling, so the result holds for the current scroll
        // offset.
        if (header.sectionViewportPosition(column) + width > view.viewport()->width())
            clipped << QStringLiteral("column \"%1\" beyond the visible %2 px").arg(heading).arg(view.viewport()->width());
    }
    return clipped;
}

QStringList CutEditTexts(const QWidget& window)
{
    QStringList cut;
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        // In other echo modes the edit does not simply display text(), so its width would say
        // nothing.
        if (edit->echoMode() != QLineEdit::Normal)
            continue;
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const int room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins()).width();
        // A 95 px text needs 100 px: it passes with exactly that room and is reported at 99.
        if (edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * 2 + 1 > room)
            cut << QStringLiteral("%1 \"%2\" (%3 px)").arg(edit->objectName(), edit->text()).arg(room);
    }
    return cut;
}

} // namespace testsupport
