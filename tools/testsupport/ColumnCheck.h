#pragma once
// What a window cuts off: headings and cell texts of a list view wider than their column, columns
// beyond the view's visible width, and edit texts wider than their field. Empty when every heading
// and text shows whole.
#include <QStringList>

class QAbstractItemView;
class QHeaderView;
class QWidget;

namespace testsupport {

QStringList ClippedColumnTexts(const QAbstractItemView& view, const QHeaderView& header);

// The edits of a window whose text is wider than the room the edit gives it: the style's contents
// rectangle less the text margins, the two pixels the edit keeps beside its text on either side and
// the one of the cursor. Edits that hide their text (passwords) are left out. One line each: name,
// text and room.
QStringList CutEditTexts(const QWidget& window);

} // namespace testsupport
