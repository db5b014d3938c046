#pragma once
// Reading the answers a connection's caller recorded.
#include <string>

namespace dtmtest {

// The value of the attribute `name` in an answer text, empty when it has none.
inline std::string AttributeOf(const std::string& text, const std::string& name)
{
    const auto start = text.find(name + "=\"");
    if (start == std::string::npos)
        return {};
    const auto begin = start + name.size() + 2;
    return text.substr(begin, text.find('"', begin) - begin);
}

} // namespace dtmtest
