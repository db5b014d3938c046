#pragma once
// Column widths taken from the texts a list shows, so its headings and cells show whole whatever
// font the desktop gives: each column as wide as its heading and the widest text its cells are
// expected to hold, never narrower than the width it was designed with; and a window widened (within
// its screen) until its list shows every column without scrolling sideways.
#include <QStringList>

#include <span>

class QAbstractItemView;
class QHeaderView;
class QWidget;

namespace ui {

struct ColumnTexts {
    int minimum = 0;     // the designed width
    QStringList samples; // the widest texts a cell of the column is expected to hold
};

// The width a column needs for its heading (in the header's font, with its margins) and for each
// sample (in the view's font, with the cell's margins), and at least its minimum.
int ColumnWidthForTexts(const QAbstractItemView& view, const QHeaderView& header, int column, const ColumnTexts& texts);

// Sets columns 0, 1, ... of the header to ColumnWidthForTexts of their entry.
void FitColumnsToTexts(const QAbstractItemView& view, QHeaderView& header, std::span<const ColumnTexts> columns);

// Widens each column whose cells now hold a text wider than the column; none gets narrower.
void WidenColumnsToContents(const QAbstractItemView& view, QHeaderView& header);

// Sets each column to the width its heading and the texts its cells hold now need, and at least the
// width it was designed with (designed[column]; a column without an entry has none). Called once the
// list is filled and its headings are in the language in use.
void FitColumnsToHeadingsAndCells(const QAbstractItemView& view, QHeaderView& header, std::span<const int> designed);

// Widens the window, as far as its screen allows, until the view shows all its columns beside a
// vertical scroll bar. Meant for the window's first show, when its layout has placed the view.
void WidenForColumns(QWidget& window, const QAbstractItemView& view, const QHeaderView& header);

// WidenForColumns when the window is first shown, and never again: a window the user has made
// narrower keeps its width when it is hidden and shown again (from the tray, after another view).
void WidenForColumnsOnFirstShow(QWidget& window, const QAbstractItemView& view, const QHeaderView& header);

} // namespace ui
