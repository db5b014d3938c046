#pragma once
// Every modal dialog of the discovery window (its settings dialogs, message boxes and questions) runs
// through Prompt, and every web page it opens through OpenUrl, so a test can answer the dialogs and
// see the pages; the defaults run the dialog for the user and hand the page to the desktop.
#include "platform/ui/Prompt.h"

#include <functional>
#include <string>

class QDialog;
class QString;
class QUrl;
class QWidget;

namespace monitor {
class Translator;
}

namespace discovery {

// The process-wide dialog hook (platform/ui).
using ui::Prompt;
using ui::PromptFunction;
using ui::SetPromptFunction;

using ui::OpenUrl;
using ui::SetUrlOpener;
using ui::UrlOpener;

// The translator of the discovery code's windows, created by the discovery window (the discovery code
// loads no language file into it, so its texts appear as written); null when there is none. It is not
// installed as the process's translator: a host program keeps its own.
void SetDiscoveryTranslator(monitor::Translator* translator);
monitor::Translator* DiscoveryTranslator();
// Translates a window of the discovery code with that translator.
void TranslateDiscoveryForm(QWidget* form);

// The translated text of a key.
QString Tr(const char* text);
// A translated printf format filled in.
QString TrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An error or notice box with OK; the title and the text are translated by the caller.
void ShowMessage(QWidget* parent, const QString& title, const QString& text);
// A warning with Yes and No; true for Yes.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);

} // namespace discovery
