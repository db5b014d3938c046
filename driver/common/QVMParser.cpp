#include "driver/common/QVMParser.h"

namespace quandrix {

namespace {

bool IsPathCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '[' || c == ']' ||
           c == '_';
}

std::string_view TokenName(std::string_view token)
{
    if (token.size() >= 2 && token.front() == '<' && token.back() == '>')
        return token.substr(1, token.size() - 2);
    return token;
}

} // namespace

int QVMParser::MatchCustomToken(std::string_view token, std::string_view text, std::size_t& position)
{
    const std::string_view name = TokenName(token);
    if (EqualsNoCase(name, "qvmprmname"))
        return MatchParameterPath(text, position);
    if (EqualsNoCase(name, "Hexdump"))
        return MatchHexDump(text, position);
    return 0;
}

// Blanks inside a path are skipped, so "BusPrm . TSlot . Val" names BusPrm.TSlot.Val; a path may be
// written in double quotes. A malformed path is still read to its end, so that the tokens after it
// line up and the command is reported as badly formed rather than unknown.
int QVMParser::MatchParameterPath(std::string_view text, std::size_t& position)
{
    path_.clear();
    std::size_t p = position;
    bool quoted = false;
    if (p < text.size() && text[p] == '"') {
        quoted = true;
        ++p;
    }
    if (p >= text.size() || !(IsPathCharacter(text[p]) && text[p] != ']'))
        return -1;

    std::vector<std::string> elements(1);
    std::string matched;
    bool valid = true;
    for (; p < text.size(); ++p) {
        const char c = text[p];
        if (c == ' ' || (quoted && c == '"')) {
            // skipped, but part of the path as written
        } else if (IsPathCharacter(c)) {
            if (elements.back().size() >= MaxPathElementLength)
                valid = false;
            else
                elements.back().push_back(c);
        } else if (c == '.') {
            if (elements.size() >= MaxPathElements)
                valid = false;
            else
                elements.emplace_back();
        } else {
            break;
        }
        matched.push_back(c);
    }
    position = p;
    if (!valid || elements.back().empty() || !StoreResult(std::move(matched)))
        return -1;
    path_ = std::move(elements);
    return 1;
}

int QVMParser::MatchHexDump(std::string_view text, std::size_t& position)
{
    hexDump_.clear();
    std::size_t p = position;
    if (text.size() - p < 3 || text[p] != '0' || (text[p + 1] != 'x' && text[p + 1] != 'X'))
        return -1;
    p += 2;
    const std::size_t start = p;
    while (p < text.size() && HexDigitValue(text[p]) >= 0)
        ++p;
    position = p;
    const std::size_t digits = p - start;
    if (digits < 2 || digits > 2 * MaxHexDumpBytes || digits % 2 != 0)
        return -1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits / 2);
    for (std::size_t i = start; i < p; i += 2)
        bytes.push_back(static_cast<std::uint8_t>(HexDigitValue(text[i]) * 16 + HexDigitValue(text[i + 1])));
    if (!StoreResult("0x" + std::string(text.substr(start, digits)), MaxHexDumpText))
        return -1;
    hexDump_ = std::move(bytes);
    return 1;
}

} // namespace quandrix
