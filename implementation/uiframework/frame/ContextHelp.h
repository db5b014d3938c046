#pragma once
// The context-help id of a window, as a help request (F1) reads it: the id of the window that has
// the focus or of its nearest ancestor that carries one.
class QWidget;

namespace uiframework {

void SetWindowContextHelpId(QWidget* window, unsigned id);
// 0 when neither the window nor an ancestor carries an id.
unsigned GetWindowContextHelpId(const QWidget* window);

} // namespace uiframework
