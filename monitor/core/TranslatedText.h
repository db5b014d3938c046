#pragma once
// printf into a std::string, and the same with a built-in format that passes the translator first
// (the translated format is used only when its conversions match, see TranslateUiFormat).
#include <cstdarg>
#include <string>

namespace monitor {

std::string FormatTextV(const char* format, va_list args);
std::string FormatTranslated(const char* builtIn, ...) __attribute__((format(printf, 1, 2)));

} // namespace monitor
