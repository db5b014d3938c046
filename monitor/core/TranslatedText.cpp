/*
 * Formats a built-in printf text in the user's language; the arguments must fit the conversions of
 * the built-in format.
 */
#include "monitor/core/TranslatedText.h"

#include "monitor/base/TextTranslation.h"

#include <cstdarg>

namespace monitor {

std::string FormatTranslated(const char* builtIn, ...)
{
    const std::string format = TranslateUiFormat(builtIn);
    va_list args;
    va_start(args, builtIn);
    std::string text = FormatTextV(format.c_str(), args);
    va_end(args);
    return text;
}

} // namespace monitor
