#pragma once
// What a list view cuts off: headings and cell texts wider than their column, and columns beyond the
// view's visible width. Empty when every heading and text shows whole.
#include <QStringList>

class QAbstractItemView;
class QHeaderView;

namespace testsupport {

QStringList ClippedColumnTexts(const QAbstractItemView& view, const QHeaderView& header);

} // namespace testsupport
