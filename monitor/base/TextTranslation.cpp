/*
 * Holds the program's one text translator and sends visible texts through it, or returns them
 * unchanged while none is installed.
 */
#include "monitor/base/TextTranslation.h"

#include "monitor/base/TextUtilities.h"

#include <memory>
#include <mutex>

namespace monitor {

namespace {
std::mutex translationLock;
std::shared_ptr<const TextTranslationFunction> translation;
} // namespace

void SetTextTranslation(TextTranslationFunction translate)
{
    std::lock_guard guard(translationLock);
    if (translate)
        translation = std::make_shared<const TextTranslationFunction>(std::move(translate));
    else
        translation.reset();
}

std::string TranslateUiText(const std::string& text)
{
    std::shared_ptr<const TextTranslationFunction> current;
    {
        std::lock_guard guard(translationLock);
        // Copied under the lock but called outside it: a translator that calls back in here does
        // not deadlock, and one replaced meanwhile lives until its call ends.
        current = translation;
    }
    return current ? (*current)(text) : text;
}

std::string TranslateUiFormat(const char* format)
{
    std::string translated = TranslateUiText(format);
    return FormatConversionsMatch(format, translated) ? translated : std::string(format);
}

} // namespace monitor
