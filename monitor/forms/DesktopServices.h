#pragma once
// The monitor's message boxes (through the process-wide dialog hook, platform/ui/Prompt.h, like every
// other dialog and every address handed to the desktop); the web pages it opens go through
// OpenWebPage, every program it starts through StartProgram and the alert sound through
// PlayAlertSound, so a test can answer, watch or silence each of them.
#include <functional>
#include <string>
#include <vector>

class QUrl;
class QWidget;

namespace monitor::forms {

// Message boxes with the program's name as their title; the texts are shown as given (callers
// translate what must be translated).
void ShowError(QWidget* parent, const std::string& text);
void ShowInformation(QWidget* parent, const std::string& text);
bool AskYesNo(QWidget* parent, const std::string& text);

// Opens the page in the desktop's browser; a page it cannot open is told in a box over the parent,
// with the program's name as its title and the opener's message in the translated text.
void OpenWebPage(QWidget* parent, const QUrl& page);

// Starts a program with an argument vector, not waiting for it; false when it could not be started.
using ProgramStarter = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);
void SetProgramStarter(ProgramStarter starter);

// The alert of a traffic light turning orange or red: the desktop's event-sound service (AlertSound),
// or the bell (QApplication::beep) when that cannot play it. A test counts the calls instead, or
// points the service's library at a stand-in.
using SoundPlayer = std::function<void()>;
void PlayAlertSound();
void SetSoundPlayer(SoundPlayer player);
// The event-sound library to load; the next alert loads it afresh.
void SetSoundServiceLibrary(const std::string& library);

} // namespace monitor::forms
