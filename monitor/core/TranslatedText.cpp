#include "monitor/core/TranslatedText.h"

#include "monitor/base/TextTranslation.h"

#include <cstdio>

namespace monitor {

std::string FormatTextV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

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
