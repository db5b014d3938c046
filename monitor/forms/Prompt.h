#pragma once
// Every modal dialog of the monitor's windows runs through Prompt, every address handed to the
// desktop through OpenUrl, every program started through StartProgram, and the alert sound through
// PlayAlertSound, so a test can answer, watch or silence each of them.
#include "platform/ui/Prompt.h"

#include <functional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace monitor::forms {

// The process-wide dialog hook (platform/ui).
using ui::Prompt;
using ui::PromptFunction;
using ui::SetPromptFunction;

// Message boxes; the texts are shown as given (callers translate what must be translated).
void ShowError(QWidget* parent, const std::string& text);
void ShowInformation(QWidget* parent, const std::string& text);
bool AskYesNo(QWidget* parent, const std::string& text);

// Hands the address to the desktop's browser (Qt's URL opener).
using UrlOpener = std::function<bool(const std::string& url)>;
bool OpenUrl(const std::string& url);
void SetUrlOpener(UrlOpener opener);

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
