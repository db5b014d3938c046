#pragma once
// Every modal dialog of the driver's forms (the confirmation before shut-down, the file dialogs) runs
// through Prompt, and every file the forms hand to the desktop (a saved log) through OpenDocument, so
// a test can answer the one and watch the other.
#include <functional>

class QDialog;
class QString;
class QWidget;

namespace quandrix {

// Runs the dialog modally and gives its result (QDialog::Accepted / Rejected, or the button of a
// message box).
using PromptFunction = std::function<int(QDialog& dialog)>;
int Prompt(QDialog& dialog);
// Replaces the function in use; an empty function brings the default back.
void SetPromptFunction(PromptFunction function);

// Tells the user that a file could not be written or read (a warning box through Prompt).
void ShowFileError(QWidget* parent, const QString& path, const QString& reason);

// Opens a file with the desktop's program for it.
using DocumentOpener = std::function<void(const QString& path)>;
void OpenDocument(const QString& path);
void SetDocumentOpener(DocumentOpener opener);

} // namespace quandrix
