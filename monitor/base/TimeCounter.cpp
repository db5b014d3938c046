/*
 * Adds up milliseconds per key in a vector searched from the front, and turns them into translated
 * texts on request. A key has to be added before time is booked on it, because AddTime drops time
 * for an unknown key. Totals and shares are not stored but summed anew at each call.
 */
#include "monitor/base/TimeCounter.h"

#include "monitor/base/TextTranslation.h"

#include <cstdio>

namespace monitor {

namespace {
constexpr std::uint64_t kMaxShownDays = 99;

// The translated format is checked against the built-in one before it reaches snprintf.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string formatDays(const char* builtIn, unsigned days, unsigned hours, unsigned minutes, unsigned seconds)
{
    const std::string format = TranslateUiFormat(builtIn);
    // A translation that needs more than 127 characters is cut off by snprintf, not written past
    // the buffer.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format.c_str(), days, hours, minutes, seconds);
    return buffer;
}

std::string formatShare(double percent)
{
    const std::string format = TranslateUiFormat("%1.1f%%");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format.c_str(), percent);
    return buffer;
}
#pragma GCC diagnostic pop
} // namespace

const CounterStruct* TimeCounter::Find(std::uint32_t key) const
{
    for (const auto& counter : counters_)
        if (counter.key == key)
            return &counter;
    return nullptr;
}

int TimeCounter::AddCounter(std::uint32_t key)
{
    if (Find(key))
        return -1;
    // Reached only for a new key, so each key has one counter and the first match in Find is the
    // only one.
    counters_.push_back({key, 0});
    return 0;
}

int TimeCounter::AddTime(std::uint32_t key, std::uint64_t milliseconds)
{
    for (auto& counter : counters_)
        if (counter.key == key)
            counter.milliseconds += milliseconds;
    return 0;
}

std::string TimeCounter::FormatDuration(std::uint64_t milliseconds)
{
    const std::uint64_t seconds = milliseconds / 1000;
    const std::uint64_t minutes = seconds / 60;
    const std::uint64_t hours = minutes / 60;
    const std::uint64_t days = hours / 24;
    // From 100 days (8640000000 ms) on the text is fixed, which also keeps the cast of days to
    // unsigned below lossless.
    if (days > kMaxShownDays)
        return TranslateUiText(">99 Days");
    // 90061000 ms are 90061 s, 1501 min, 25 h and 1 day; the remainders give "1 Day, 1:01:01"
    // before translation.
    return formatDays(days == 1 ? "%u Day, %u:%02u:%02u" : "%u Days, %u:%02u:%02u", static_cast<unsigned>(days),
                      static_cast<unsigned>(hours % 24), static_cast<unsigned>(minutes % 60),
                      static_cast<unsigned>(seconds % 60));
}

int TimeCounter::FormatTime(std::uint32_t key, std::string& text) const
{
    const CounterStruct* counter = Find(key);
    if (!counter)
        return -1;
    text = FormatDuration(counter->milliseconds);
    return 0;
}

int TimeCounter::FormatPercentage(std::uint32_t key, std::string& text) const
{
    const std::uint64_t total = Total();
    // Tested before the key is looked up, so even a key without a counter gives "N/A" here; it
    // also keeps zero out of the division below.
    if (total == 0) {
        text = TranslateUiText("N/A");
        return 0;
    }
    const CounterStruct* counter = Find(key);
    if (!counter)
        return -1;
    text = formatShare(static_cast<double>(counter->milliseconds) * 100.0 / static_cast<double>(total));
    return 0;
}

int TimeCounter::FormatTotal(std::string& text) const
{
    text = FormatDuration(Total());
    return 0;
}

std::uint64_t TimeCounter::Total() const
{
    std::uint64_t total = 0;
    for (const auto& counter : counters_)
        total += counter.milliseconds;
    return total;
}

int TimeCounter::ResetAll()
{
    for (auto& counter : counters_)
        counter.milliseconds = 0;
    return 0;
}

} // namespace monitor
