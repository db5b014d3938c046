#include "platform/ui/NamedWidgets.h"

#include <QLabel>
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

} // namespace ui
