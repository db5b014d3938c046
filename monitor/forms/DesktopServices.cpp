/*
 * Gives the windows their message boxes, browser opening, program starts and alert sound through
 * free functions. Box puts the program's name and a dialog name on each message box here and
 * passes it to ui::ShowMessageBox. StartProgram and PlayAlertSound first look for a replacement
 * function kept in a function-local static and use the desktop when none is set. The replacements
 * and the sound service are process-wide state, so a setter affects all later calls.
 */
#include "monitor/forms/DesktopServices.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/forms/AlertSound.h"
#include "monitor/forms/FormTexts.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace monitor::forms {

namespace {

// One static exists per Function type, so ProgramStarter and SoundPlayer have separate slots. Two
// hooks with the same std::function signature would share one.
template <typename Function>
Function& Hook()
{
    static Function function;
    return function;
}

int Box(QWidget* parent, QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
        const char* name)
{
    return ui::ShowMessageBox(parent, icon, QString::fromUtf8(ProgramName), QString::fromStdString(text), buttons,
                              QString::fromUtf8(name));
}

} // namespace

void ShowError(QWidget* parent, const std::string& text)
{
    Box(parent, QMessageBox::Critical, text, QMessageBox::Ok, "ErrorBox");
}

void ShowInformation(QWidget* parent, const std::string& text)
{
    Box(parent, QMessageBox::Information, text, QMessageBox::Ok, "InformationBox");
}

bool AskYesNo(QWidget* parent, const std::string& text)
{
    // Any result other than Yes counts as no.
    return Box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, "QuestionBox") ==
           QMessageBox::Yes;
}

void OpenWebPage(QWidget* parent, const QUrl& page)
{
    ui::OpenUrlOrShowError(parent, page, QString::fromUtf8(ProgramName), [](const QString& address, const QString& message) {
        return QString::fromStdString(
            TranslatedFormat(PageNotOpened, address.toStdString().c_str(), message.toStdString().c_str()));
    });
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    // An installed starter takes over completely, and its result is returned as it is. Setting an
    // empty function brings QProcess back.
    if (Hook<ProgramStarter>())
        return Hook<ProgramStarter>()(program, arguments);
    // Each argument stays its own list entry, so one with spaces, such as "a b", reaches the
    // program as a single argument.
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), list);
}

void SetProgramStarter(ProgramStarter starter) { Hook<ProgramStarter>() = std::move(starter); }

namespace {

std::unique_ptr<AlertSound>& SoundService()
{
    static std::unique_ptr<AlertSound> service;
    return service;
}

} // namespace

void PlayAlertSound()
{
    if (Hook<SoundPlayer>()) {
        Hook<SoundPlayer>()();
        return;
    }
    // The service is created at the first alert that needs it and then kept for later ones, unless
    // SetSoundServiceLibrary has already put one there.
    if (!SoundService())
        SoundService() = std::make_unique<AlertSound>();
    if (!SoundService()->Play())
        QApplication::beep();
}

void SetSoundServiceLibrary(const std::string& library) { SoundService() = std::make_unique<AlertSound>(library); }

void SetSoundPlayer(SoundPlayer player) { Hook<SoundPlayer>() = std::move(player); }

} // namespace monitor::forms
