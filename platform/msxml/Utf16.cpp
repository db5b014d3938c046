/*
 * Converts between UTF-8 and UTF-16, and counts UTF-16 units without building the string. toUtf16
 * and utf16Length both step through their input with nextCodePoint, so they agree on malformed
 * bytes too. toUtf8 leaves its work to the win32 conversion.
 */
#include "platform/msxml/Utf16.h"

#include "platform/win32/Utf16.h"

namespace msxml {
namespace {

constexpr char32_t kReplacement = win32::kReplacementCharacter;

// Decodes one code point at text[i] and advances i; malformed sequences give U+FFFD and advance by one.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2; c = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3; c = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4; c = b0 & 0x07; min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + len > text.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += len;
    // Rejects overlong forms, surrogates and values past U+10FFFF. The bytes C0 80 decode to 0,
    // below the minimum of 0x80, and give one U+FFFD; i has already moved past both of them.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    return c;
}

} // namespace

std::string toUtf8(std::u16string_view text) {
    return win32::utf16ToUtf8(text);
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        win32::appendUtf16(out, nextCodePoint(text, i));
    }
    return out;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < text.size()) n += nextCodePoint(text, i) >= 0x10000 ? 2 : 1;
    return n;
}

} // namespace msxml
