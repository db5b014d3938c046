#pragma once
// The translation of the discovery window's texts. Its dialogs, message boxes and web pages go through
// the process-wide hooks of platform/ui/Prompt.h, so a test can answer the dialogs and see the pages.
class QString;
class QUrl;
class QWidget;

namespace monitor {
class Translator;
}

namespace discovery {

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

// Opens the page in the desktop's browser; a page it cannot open is told in an "Error" box over the
// parent with the opener's message, both texts translated.
void OpenWebPage(QWidget* parent, const QUrl& page);

} // namespace discovery
