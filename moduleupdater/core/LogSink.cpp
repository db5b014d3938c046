#include "moduleupdater/core/LogSink.h"

#include <cstdarg>
#include <cstdio>

namespace moduleupdater {

namespace {

std::string FormatList(const char* format, std::va_list arguments)
{
    std::va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

void MemoryLog::AddLog(const std::string& line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<std::string> MemoryLog::Lines() const
{
    std::lock_guard lock(mutex_);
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
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void Logf(LogSink& log, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = FormatList(format, arguments);
    va_end(arguments);
    log.AddLog(text);
}

std::string Formatted(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = FormatList(format, arguments);
    va_end(arguments);
    return text;
}

} // namespace moduleupdater
