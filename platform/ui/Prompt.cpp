#include "platform/ui/Prompt.h"

#include <QDesktopServices>
#include <QDialog>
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

bool OpenUrl(const QUrl& url)
{
    if (currentOpener())
        return currentOpener()(url);
    return QDesktopServices::openUrl(url);
}

void SetUrlOpener(UrlOpener opener) { currentOpener() = std::move(opener); }

} // namespace ui
