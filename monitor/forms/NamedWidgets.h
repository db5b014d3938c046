#pragma once
// Labels and buttons with their object names, as the monitor's windows build them.
class QLabel;
class QPushButton;
class QWidget;

namespace monitor::forms {

QLabel* NewLabel(QWidget* parent, const char* name, const char* text);
QPushButton* NewButton(QWidget* parent, const char* name, const char* text);

} // namespace monitor::forms
