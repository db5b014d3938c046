/*
 * Routes the discovery texts through one process-wide translator pointer that the dialogs share.
 * While the pointer is null, texts and formats pass through unchanged, so the lookups work before
 * a translator is set.
 */
#include "discovery/forms/DiscoveryTranslation.h"

#include "discovery/forms/DiscoveryTexts.h"
#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/translator/TranslateForm.h"
#include "monitor/translator/Translator.h"
#include "platform/ui/Prompt.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdarg>

namespace discovery {

namespace {

// Not owned: nothing here deletes it, so whoever destroys the translator must first set this back
// to null.
monitor::Translator* discoveryTranslator = nullptr;

} // namespace

void SetDiscoveryTranslator(monitor::Translator* translator) { discoveryTranslator = translator; }

monitor::Translator* DiscoveryTranslator() { return discoveryTranslator; }

void TranslateDiscoveryForm(QWidget* form)
{
    if (discoveryTranslator)
        monitor::TranslateForm(discoveryTranslator, form);
}

QString Tr(const char* text)
{
    return QString::fromStdString(discoveryTranslator ? discoveryTranslator->TranslateText(text) : std::string(text));
}

QString TrFormat(const char* format, ...)
{
    // A translation whose conversions differ from the built-in format is never handed to the formatter.
    std::string translated = discoveryTranslator ? discoveryTranslator->TranslateText(format) : std::string(format);
    // If "%u devices found." came back with %s in place of %u, the formatter would take a number
    // for a pointer; the built-in format is used instead.
    if (!monitor::FormatConversionsMatch(format, translated))
        translated = format;
    va_list args;
    va_start(args, format);
    const std::string text = monitor::FormatTextV(translated.c_str(), args);
    va_end(args);
    return QString::fromStdString(text);
}

void OpenWebPage(QWidget* parent, const QUrl& page)
{
    // The lambda runs when the page could not be opened. The toUtf8 temporaries live until the end
    // of the return expression, so their constData pointers stay valid while TrFormat reads them.
    ui::OpenUrlOrShowError(parent, page, Tr(texts::kTitleError), [](const QString& address, const QString& message) {
        return TrFormat(texts::kPageNotOpened, address.toUtf8().constData(), message.toUtf8().constData());
    });
}

} // namespace discovery
