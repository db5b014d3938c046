#pragma once
// printf with a built-in format that passes the translator first (the translated format is used only
// when its conversions match, see TranslateUiFormat).
#include "monitor/base/TextUtilities.h"

#include <string>

namespace monitor {

std::string FormatTranslated(const char* builtIn, ...) __attribute__((format(printf, 1, 2)));

} // namespace monitor
