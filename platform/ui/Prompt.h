#pragma once
// Every modal dialog of the programs' windows (message boxes, questions, file dialogs, settings dialogs)
// runs through Prompt, and every web page they hand to the desktop through OpenUrl, so a test can answer
// the dialogs and see the pages. One hook for the whole process: a program built from several folders'
// windows is answered in one place, and so are the dialogs of a library it loads that holds its own
// copy of this code (the discovery library): the hooks hang on the application object, which the
// modules share.
#include <QMessageBox>

#include <functional>

class QDialog;
class QString;
class QUrl;
class QWidget;

namespace ui {

// Runs the dialog modally and gives its result (QDialog::Accepted / Rejected, or the button of a
// message box).
using PromptFunction = std::function<int(QDialog& dialog)>;
int Prompt(QDialog& dialog);
// Replaces the function in use; an empty function brings the default back.
void SetPromptFunction(PromptFunction function);

// A message box over the parent, run through Prompt: the button chosen. The object name tells a test
// which box it answers.
int ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok, const QString& objectName = {});
// A question with Yes and No; true for Yes.
bool AskYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
              const QString& objectName = {});

// Hands the address to the desktop's program for it (win32::Shell::open); false when that failed,
// with the opener's message in `message` when one is asked for.
using UrlOpener = std::function<bool(const QUrl& url)>;
bool OpenUrl(const QUrl& url, QString* message = nullptr);
// An empty opener brings the default back.
void SetUrlOpener(UrlOpener opener);

} // namespace ui
