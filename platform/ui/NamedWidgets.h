#pragma once
// The small steps every window of the programs takes while it builds itself: a UTF-8 text of the
// programs' text tables as Qt shows it, and widgets with their object names (tests and the
// translation of a window find its parts by these names).
#include <QString>

#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

// The UTF-8 text as a QString.
inline QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The widget, named.
template <typename Widget>
Widget* Named(Widget* widget, std::string_view name)
{
    widget->setObjectName(Q(name));
    return widget;
}

QPushButton* NewButton(QWidget* parent, std::string_view name, std::string_view caption);
QLabel* NewLabel(QWidget* parent, std::string_view name, std::string_view text);
// An empty edit field that takes at most maxLength characters.
QLineEdit* NewLineEdit(QWidget* parent, std::string_view name, int maxLength);

} // namespace ui
