#pragma once
// Every modal dialog of the programs' windows (message boxes, questions, file dialogs, settings dialogs)
// runs through Prompt, and every web page they hand to the desktop through OpenUrl (a window through
// OpenUrlOrShowError, so a page that cannot be opened is always told), so a test can answer the
// dialogs and see the pages. One hook for the whole process: a program built from several folders'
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
// with the opener's message in `message` when one is asked for. A window opens what the user asked
// for through OpenUrlOrShowError, which tells of a failure; a caller that reports it another way must
// look at the answer.
[[nodiscard]] bool OpenUrl(const QUrl& url, QString* message = nullptr);

// Stand-ins for the desktop's opener: true when the address was opened. The second kind can fail as
// the desktop's opener does, with its message. An empty opener brings the default back.
using UrlOpener = std::function<bool(const QUrl& url)>;
using ReportingUrlOpener = std::function<bool(const QUrl& url, QString& message)>;
void SetUrlOpener(UrlOpener opener);
void SetReportingUrlOpener(ReportingUrlOpener opener);

// The text of the box that tells of an address the desktop could not open, made of the address (a
// local file as its path) and the opener's message. A program that translates its windows gives its
// own; PageNotOpened is the one of the programs that do not.
using OpenFailureText = std::function<QString(const QString& address, const QString& message)>;
// "The web page <address> could not be opened: <message>".
QString PageNotOpened(const QString& address, const QString& message);

// The box that tells of an address the desktop could not open: a warning over the parent, through
// ShowMessageBox with the object name "UrlNotOpened".
void ShowOpenFailure(QWidget* parent, const QString& title, const QString& text);

// Opens the address with the desktop's program for it (OpenUrl); when that fails, ShowOpenFailure
// tells the user, with `text` made of the address and the opener's message. True when it was opened.
bool OpenUrlOrShowError(QWidget* parent, const QUrl& url, const QString& title,
                        const OpenFailureText& text = PageNotOpened);

} // namespace ui
