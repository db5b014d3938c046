/*
 * Creates a child label or push button from UTF-8 text and gives it a Qt object name, by which
 * findChild can reach it; the parent owns and deletes it.
 */
#include "monitor/forms/NamedWidgets.h"

#include <QLabel>
#include <QPushButton>

namespace monitor::forms {

QLabel* NewLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

} // namespace monitor::forms
