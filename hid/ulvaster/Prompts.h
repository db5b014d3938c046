#pragma once
// Every modal step of the updater's windows goes through these functions, so a test can answer
// them; the defaults show the real dialogs.
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace ulvaster {

struct Prompts {
    // A message box with an OK button.
    std::function<void(QWidget* parent, const QString& text)> message;
    // The open dialog for a file; an empty text when the user cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter)> openFile;
    // Runs a window modally until it closes.
    std::function<void(QDialog& dialog)> runModal;
};

// The functions in use; assign to replace one, resetPrompts() brings the defaults back.
Prompts& prompts();
void resetPrompts();

} // namespace ulvaster
