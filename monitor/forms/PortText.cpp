/*
 * Trims blanks from both ends and accepts the rest only when from_chars reads all of it.
 */
#include "monitor/forms/PortText.h"

#include <charconv>

namespace monitor::forms {

std::uint32_t PortValue(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return 0;
    std::uint32_t value = 0;
    // For "80ab" end stops at the "a" and the result is 0; 4294967296 overflows, sets error and
    // also gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace monitor::forms
