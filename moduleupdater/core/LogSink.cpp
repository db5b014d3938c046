/*
 * Collects log lines in memory under a mutex and formats printf-style text, which Logf hands to
 * whichever sink it is given.
 */
#include "moduleupdater/core/LogSink.h"

#include "monitor/base/TextUtilities.h"

#include <cstdarg>

namespace moduleupdater {

void MemoryLog::AddLog(const std::string& line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<std::string> MemoryLog::Lines() const
{
    std::lock_guard lock(mutex_);
    // The copy is made under the lock, so the caller can walk it while other threads add lines.
    return lines_;
}

void MemoryLog::Clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

bool MemoryLog::Contains(const std::string& text) const
{
    std::lock_guard lock(mutex_);
    // The text must lie within one line; an empty text matches as soon as there is one line.
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void Logf(LogSink& log, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = monitor::FormatTextV(format, arguments);
    va_end(arguments);
    log.AddLog(text);
}

std::string Formatted(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = monitor::FormatTextV(format, arguments);
    va_end(arguments);
    return text;
}

} // namespace moduleupdater
