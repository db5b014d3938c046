#include "platform/ui/Prompt.h"

#include "platform/win32/Shell.h"
#include "platform/win32/Win32Error.h"

#include <QDialog>
#include <QFile>
#include <QString>
#include <QUrl>

namespace ui {

namespace {

PromptFunction& currentPrompt()
{
    static PromptFunction function;
    return function;
}

UrlOpener& currentOpener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

int Prompt(QDialog& dialog)
{
    if (currentPrompt())
        return currentPrompt()(dialog);
    return dialog.exec();
}

void SetPromptFunction(PromptFunction function) { currentPrompt() = std::move(function); }

int ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                   QMessageBox::StandardButtons buttons, const QString& objectName)
{
    QMessageBox box(icon, title, text, buttons, parent);
    if (!objectName.isEmpty())
        box.setObjectName(objectName);
    return Prompt(box);
}

bool AskYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
              const QString& objectName)
{
    return ShowMessageBox(parent, icon, title, text, QMessageBox::Yes | QMessageBox::No, objectName) ==
           QMessageBox::Yes;
}

bool OpenUrl(const QUrl& url, QString* message)
{
    if (currentOpener())
        return currentOpener()(url);
    // The shell's opener, not QDesktopServices: that one counts an opener that started as a page
    // shown, even when the opener then finds no program for it.
    const std::string target =
        url.isLocalFile() ? QFile::encodeName(url.toLocalFile()).toStdString() : url.toString(QUrl::FullyEncoded).toStdString();
    std::string text;
    if (win32::Shell::open(target, text) == win32::ERROR_SUCCESS)
        return true;
    if (message != nullptr)
        *message = QString::fromStdString(text);
    return false;
}

void SetUrlOpener(UrlOpener opener) { currentOpener() = std::move(opener); }

} // namespace ui
