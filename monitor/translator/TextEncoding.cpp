/*
 * Brings text from UTF-16, Windows-1252 or possibly malformed UTF-8 into UTF-8, and checks and
 * measures UTF-8. Validation and the repairing copy share one sequence check, so text that passes
 * the first comes through the second unchanged. The prefix measure does no such check and goes by
 * continuation bytes alone.
 */
#include "monitor/translator/TextEncoding.h"

#include "platform/win32/Utf16.h"

#include <array>
#include <cstdint>

namespace monitor {

namespace {

// The length of the well-formed UTF-8 sequence at the position, 0 when none starts there.
std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    // The position must lie inside the text. The cast keeps bytes from 0x80 up from turning
    // negative where char is signed.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // C0 and C1 are left out because they could only encode values below 0x80, which take one
    // byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // overlong
        if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;  // overlong
        if (lead == 0xF4)
            high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    // Checked before any later byte is read, so a sequence cut off by the end of the text counts
    // as malformed.
    if (text.size() - at < length)
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

// Windows-1252 0x80..0x9F; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::string Utf16ToUtf8(std::u16string_view text)
{
    return win32::utf16ToUtf8(text, U'?');
}

std::string Windows1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Outside this range a byte equals its code point: E9 becomes C3 A9, while 80 goes through
        // the table to U+20AC and becomes E2 82 AC.
        if (byte >= 0x80 && byte <= 0x9F)
            win32::appendUtf8(out, kWindows1252High[byte - 0x80]);
        else
            win32::appendUtf8(out, byte);
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string Utf8ToOem(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            out += '?';
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxCharacters)
{
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < maxCharacters; ++characters) {
        // Stepping over the first byte unconditionally guarantees progress even on a stray
        // continuation byte. For C3 A9 61 and a limit of 1 the result is 2, so no character is cut
        // in half.
        ++at;
        while (at < text.size() && (static_cast<std::uint8_t>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

} // namespace monitor
