#pragma once
// The seam through which the shared code's visible texts reach the user-interface translator. The
// program installs its translator once at start-up; until then (and in programs without one) every
// text stays as written.
#include "monitor/base/TextUtilities.h"

#include <functional>
#include <string>

namespace monitor {

using TextTranslationFunction = std::function<std::string(const std::string&)>;

// An empty function restores the identity.
void SetTextTranslation(TextTranslationFunction translate);
std::string TranslateUiText(const std::string& text);

// A translated printf format, used only when it has the same conversions in the same order as the
// built-in one; a language file can thus never hand a formatter a %s for a number or a %n.
std::string TranslateUiFormat(const char* format);

// The translated format (TranslateUiFormat) filled in.
template <typename... Args>
std::string TranslatedFormat(const char* format, Args... args)
{
    return FormatText(TranslateUiFormat(format).c_str(), args...);
}

} // namespace monitor
