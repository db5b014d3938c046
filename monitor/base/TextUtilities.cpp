/*
 * Builds printf-style strings and reads numbers, hex digits and version texts. FormatText and
 * SprintfCat both go through FormatTextV, while TranslateUiFormat relies on FormatConversionsMatch
 * to decide whether a translated format may stand in for the built-in one. ParseNumberText and
 * ParseVersionText report unusable text as 0, so callers cannot tell it from a real zero.
 */
#include "monitor/base/TextUtilities.h"

#include "monitor/base/TextTranslation.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace monitor {

namespace {

// atoi's reading of a number (leading blanks, a sign, digits), without its overflow.
std::int32_t leadingDecimal(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    // Unsigned arithmetic wraps instead of overflowing: "4294967297" reads as 1.
    std::uint32_t value = 0;
    while (*text >= '0' && *text <= '9')
        value = value * 10u + static_cast<std::uint32_t>(*text++ - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// The conversions of a printf format ("ld", "u", "s"...); nullopt for %n or a '*' field.
std::optional<std::vector<std::string>> conversions(std::string_view format)
{
    std::vector<std::string> found;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        // Flags, width and precision are skipped, so a translation may change them: "%-5ld of %s"
        // gives "ld" and "s", the same as "%ld of %s".
        while (i < format.size() && std::strchr("-+ #0'", format[i]))
            ++i;
        while (i < format.size() && (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '.'))
            ++i;
        // A '*' takes an argument of its own, which the list could not show.
        if (i < format.size() && format[i] == '*')
            return std::nullopt;
        std::string conversion;
        while (i < format.size() && std::strchr("hlLqjzt", format[i]))
            conversion += format[i++];
        if (i >= format.size())
            return std::nullopt;
        if (format[i] == 'n')
            return std::nullopt;
        conversion += format[i];
        found.push_back(conversion);
    }
    return found;
}

} // namespace

std::string FormatTextV(const char* format, va_list args)
{
    // vsnprintf uses up a va_list, so the measuring pass gets a copy and args stays fresh for the
    // second one.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

int SprintfCat(std::string& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted completely before text changes, so the arguments may point into text itself.
    const std::string added = FormatTextV(format, args);
    va_end(args);
    text += added;
    return static_cast<int>(added.size());
}

std::string YesNoText(bool value)
{
    return TranslateUiText(value ? "Yes" : "No");
}

std::uint16_t ParseVersionText(const char* text)
{
    if (!text)
        return 0;
    const std::size_t length = std::strlen(text);
    // At most 31 characters, which leaves room in copy for the NUL that the loop copies along.
    if (length == 0 || length >= 32)
        return 0;
    char copy[32];
    for (std::size_t i = 0; i <= length; ++i)
        copy[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    char* v = std::strchr(copy, 'V');
    char* dot = std::strchr(copy, '.');
    if (!v || !dot)
        return 0;
    *dot = '\0';
    if (char* next = std::strchr(dot + 1, '.'))
        *next = '\0';
    const auto major = static_cast<std::uint32_t>(leadingDecimal(v + 1));
    const auto minor = static_cast<std::uint32_t>(leadingDecimal(dot + 1));
    // "v2.10.3" gives major 2 and minor 10: (2 << 12) | 10 = 8202. The two stay apart only for a
    // minor up to 4095 and a major up to 15.
    return static_cast<std::uint16_t>((major << 12) | minor);
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int HexPairToByte(char high, char low, std::uint8_t* byte)
{
    // The result tells which digit was bad, -1 for the high and -2 for the low one, and byte is
    // then left alone. '3' and 'F' give 3 * 16 + 15 = 63; a null byte only checks the pair.
    const int h = HexDigitValue(high);
    if (h < 0)
        return -1;
    const int l = HexDigitValue(low);
    if (l < 0)
        return -2;
    if (byte)
        *byte = static_cast<std::uint8_t>(h * 16 + l);
    return 0;
}

std::int32_t ParseNumberText(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Testing p[0] first keeps p[1] inside the text. An x in second place commits to hex: "-0x10"
    // gives -16, while "5x" and "0x1G" give 0.
    if (p[0] != '\0' && (p[1] == 'x' || p[1] == 'X')) {
        if (p[0] != '0')
            return 0;
        std::uint32_t value = 0;
        for (p += 2; *p; ++p) {
            const int digit = HexDigitValue(*p);
            if (digit < 0)
                return 0;
            value = value * 16u + static_cast<std::uint32_t>(digit);
        }
        return static_cast<std::int32_t>(negative ? 0u - value : value);
    }
    // Gets the text with its sign; trailing characters are ignored, so "12ab" gives 12.
    return leadingDecimal(text);
}

bool FormatConversionsMatch(std::string_view builtIn, std::string_view candidate)
{
    const auto expected = conversions(builtIn);
    const auto actual = conversions(candidate);
    // A format that conversions rejects matches nothing, not even itself.
    return expected && actual && *expected == *actual;
}

} // namespace monitor
