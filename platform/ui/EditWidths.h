#pragma once
// Widths of edit fields the program fills, taken from the texts they show, so a field never cuts its
// text whatever font the desktop gives.
#include <QStringList>

class QLineEdit;

namespace ui {

// Widens the edit, when it is narrower, until the widest of the texts shows whole; it never gets
// narrower than it was.
void FitEditToTexts(QLineEdit& edit, const QStringList& texts);

} // namespace ui
