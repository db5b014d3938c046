#include "platform/ui/Prompt.h"

#include "platform/win32/Shell.h"
#include "platform/win32/Win32Error.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace ui {

namespace {

struct Hooks {
    PromptFunction prompt;
    ReportingUrlOpener opener;
};

// The hooks are one set for the whole process, also where this code is built into more than one module
// (a program and the discovery library it loads each hold a copy): the set hangs on the application
// object, which every module shares, so a hook set by the program answers the library's dialogs too.
constexpr char HooksProperty[] = "zx_ui_prompt_hooks";

Hooks* sharedHooks()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return nullptr;
    return static_cast<Hooks*>(application->property(HooksProperty).value<void*>());
}

// The set to change: the application's, made by the first module that sets a hook (only programs and
// tests set them, so the set never belongs to a library that may be unloaded); before there is an
// application, one of this module's own.
Hooks& hooksToSet()
{
    static Hooks beforeApplication;
    // The set this module made, kept here for the life of the process.
    static std::unique_ptr<Hooks> made;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return beforeApplication;
    if (Hooks* hooks = sharedHooks())
        return *hooks;
    made = std::make_unique<Hooks>();
    application->setProperty(HooksProperty, QVariant::fromValue<void*>(made.get()));
    return *made;
}

// The set in use: the application's, else the one set before there was an application.
const Hooks* hooksInUse()
{
    if (const Hooks* hooks = sharedHooks())
        return hooks;
    if (QCoreApplication::instance() == nullptr)
        return &hooksToSet();
    return nullptr;
}

} // namespace

int Prompt(QDialog& dialog)
{
    const Hooks* hooks = hooksInUse();
    if (hooks != nullptr && hooks->prompt)
        return hooks->prompt(dialog);
    return dialog.exec();
}

void SetPromptFunction(PromptFunction function) { hooksToSet().prompt = std::move(function); }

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
    const Hooks* hooks = hooksInUse();
    QString text;
    bool opened = false;
    if (hooks != nullptr && hooks->opener) {
        opened = hooks->opener(url, text);
    } else {
        // The shell's opener, not QDesktopServices: that one counts an opener that started as a page
        // shown, even when the opener then finds no program for it.
        const std::string target = url.isLocalFile() ? QFile::encodeName(url.toLocalFile()).toStdString()
                                                     : url.toString(QUrl::FullyEncoded).toStdString();
        std::string shellText;
        opened = win32::Shell::open(target, shellText) == win32::ERROR_SUCCESS;
        text = QString::fromStdString(shellText);
    }
    if (!opened && message != nullptr)
        *message = text;
    return opened;
}

void SetUrlOpener(UrlOpener opener)
{
    if (!opener) {
        SetReportingUrlOpener({});
        return;
    }
    SetReportingUrlOpener([opener = std::move(opener)](const QUrl& url, QString&) { return opener(url); });
}

void SetReportingUrlOpener(ReportingUrlOpener opener) { hooksToSet().opener = std::move(opener); }

QString PageNotOpened(const QString& address, const QString& message)
{
    return QStringLiteral("The web page %1 could not be opened: %2").arg(address, message);
}

void ShowOpenFailure(QWidget* parent, const QString& title, const QString& text)
{
    ShowMessageBox(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QStringLiteral("UrlNotOpened"));
}

bool OpenUrlOrShowError(QWidget* parent, const QUrl& url, const QString& title, const OpenFailureText& text)
{
    QString message;
    if (OpenUrl(url, &message))
        return true;
    const QString address = url.isLocalFile() ? url.toLocalFile() : url.toString();
    ShowOpenFailure(parent, title, text ? text(address, message) : PageNotOpened(address, message));
    return false;
}

} // namespace ui
