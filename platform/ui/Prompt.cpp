#include "platform/ui/Prompt.h"

#include <QDesktopServices>
#include <QDialog>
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

bool OpenUrl(const QUrl& url)
{
    if (currentOpener())
        return currentOpener()(url);
    return QDesktopServices::openUrl(url);
}

void SetUrlOpener(UrlOpener opener) { currentOpener() = std::move(opener); }

} // namespace ui
