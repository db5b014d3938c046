/*
 * Builds child widgets that carry an object name from the start; the parent passed in owns them,
 * so callers need not delete the returned pointers.
 */
#include "platform/ui/NamedWidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

QPushButton* NewButton(QWidget* parent, std::string_view name, std::string_view caption)
{
    return Named(new QPushButton(Q(caption), parent), name);
}

QLabel* NewLabel(QWidget* parent, std::string_view name, std::string_view text)
{
    return Named(new QLabel(Q(text), parent), name);
}

QLineEdit* NewLineEdit(QWidget* parent, std::string_view name, int maxLength)
{
    QLineEdit* edit = Named(new QLineEdit(parent), name);
    // The limit also cuts text set by the program.
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace ui
