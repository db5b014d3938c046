/*
 * Sizes the columns of an item view from font metrics, heading hints and cell hints, then widens
 * the window around the view to match. The column functions work through the header, and
 * WidenForColumns reads the header's total length, so the columns must have their widths before it
 * runs. WidenForColumnsOnFirstShow delays that last step with an event filter that acts on one
 * show event and then removes itself.
 */
#include "platform/ui/ColumnWidths.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace ui {

int ColumnWidthForTexts(const QAbstractItemView& view, const QHeaderView& header, int column, const ColumnTexts& texts)
{
    int width = std::max(texts.minimum, header.sectionSizeHint(column));
    // An item's text stands this far from each side of its cell; one pixel more for a grid line.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const QFontMetrics metrics(view.font());
    // With a margin of 3, a sample 100 pixels wide asks for 100 + 2 * 3 + 1 = 107.
    for (const QString& sample : texts.samples)
        width = std::max(width, metrics.horizontalAdvance(sample) + 2 * margin + 1);
    return width;
}

void FitColumnsToTexts(const QAbstractItemView& view, QHeaderView& header, std::span<const ColumnTexts> columns)
{
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const int logical = static_cast<int>(column);
        header.resizeSection(logical, ColumnWidthForTexts(view, header, logical, columns[column]));
    }
}

void WidenColumnsToContents(const QAbstractItemView& view, QHeaderView& header)
{
    for (int column = 0; column < header.count(); ++column) {
        const int wanted = view.sizeHintForColumn(column);
        // A view without a model gives a hint of -1, which leaves the column as it is.
        if (wanted > header.sectionSize(column))
            header.resizeSection(column, wanted);
    }
}

void FitColumnsToHeadingsAndCells(const QAbstractItemView& view, QHeaderView& header, std::span<const int> designed)
{
    for (int column = 0; column < header.count(); ++column) {
        const std::size_t entry = static_cast<std::size_t>(column);
        // There may be fewer designed widths than columns; the rest are sized by heading and cells
        // alone.
        const int minimum = entry < designed.size() ? designed[entry] : 0;
        header.resizeSection(column, std::max({minimum, header.sectionSizeHint(column), view.sizeHintForColumn(column)}));
    }
}

void WidenForColumns(QWidget& window, const QAbstractItemView& view, const QHeaderView& header)
{
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    const int wanted = header.length() + 2 * view.frameWidth() + scrollBar;
    if (wanted <= view.width())
        return;
    const int frame = window.frameGeometry().width() - window.width();
    // Counts on the layout giving the added width to the view: a window of 600 with a view of 560
    // that needs 700 becomes 600 + 700 - 560 = 740.
    int width = window.width() + wanted - view.width();
    const QScreen* screen = window.screen();
    if (screen != nullptr)
        width = std::min(width, screen->availableGeometry().width() - frame);
    // The screen's limit can fall below the present width, and the window must not shrink for it.
    if (width <= window.width())
        return;
    window.resize(width, window.height());
    // A window that now reaches past the screen's right edge moves left.
    if (screen != nullptr) {
        const QRect desktop = screen->availableGeometry();
        const QRect outer = window.frameGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: on a desktop from 0 to 1919, a
        // window 800 wide moves to 1120. The left edge of the desktop wins if both cannot fit.
        if (outer.right() > desktop.right())
            window.move(std::max(desktop.left(), desktop.right() + 1 - outer.width()), window.pos().y());
    }
}

namespace {

// Watches a window for its first show, widens it, and goes.
class FirstShowWidening final : public QObject {
public:
    FirstShowWidening(QWidget& window, const QAbstractItemView& view, const QHeaderView& header)
        : QObject(&window), view_(&view), header_(&header)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window's layout has placed its parts by the time its show event comes.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched == parent()) {
            if (view_ && header_)
                WidenForColumns(*static_cast<QWidget*>(watched), *view_, *header_);
            // deleteLater() takes effect only back in the event loop, so the filter is removed at
            // once to keep another show before then from widening the window again.
            watched->removeEventFilter(this);
            deleteLater();
        }
        // The event goes on to the window, which still has to handle its own show.
        return false;
    }

private:
    // These become null if the view or header is destroyed before the first show.
    QPointer<const QAbstractItemView> view_;
    QPointer<const QHeaderView> header_;
};

} // namespace

void WidenForColumnsOnFirstShow(QWidget& window, const QAbstractItemView& view, const QHeaderView& header)
{
    // The window is the parent and owns the filter, so it is also freed if the window is never
    // shown.
    new FirstShowWidening(window, view, header);
}

} // namespace ui
