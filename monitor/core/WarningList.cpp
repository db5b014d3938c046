/*
 * Builds the warning list of a device, either from a printf format or from a finished text.
 */
#include "monitor/core/WarningList.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/core/TranslatedText.h"

#include <cstdarg>

namespace monitor {

std::string& WarningList::AddWarning(unsigned iconIndex, bool ignored, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return AddWarningText(iconIndex, ignored, std::move(text));
}

std::string& WarningList::AddWarningText(unsigned iconIndex, bool ignored, std::string text)
{
    // The returned reference points into the vector, so use it before the next warning is added.
    items_.push_back(WarningItem{std::move(text), iconIndex, ignored});
    return items_.back().text;
}

} // namespace monitor
