#pragma once
// The encoding steps every UTF-8 <-> UTF-16 conversion of the tree shares. Header only, so the COM and
// XML stand-ins and the monitor use it without linking each other.
//
// Only the well-defined part is shared: what a broken UTF-8 sequence turns into differs between the
// callers (their readers rely on it), so each keeps its own UTF-8 decoder.
#include <cstddef>
#include <string>
#include <string_view>

namespace win32 {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// One code point (at most U+10FFFF, no surrogate) as UTF-8.
inline void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One code point (at most U+10FFFF) as one UTF-16 code unit or a surrogate pair.
inline void appendUtf16(std::u16string& out, char32_t c)
{
    if (c >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// UTF-16 code units as UTF-8; a surrogate without its partner becomes loneSurrogate, so nothing is
// dropped silently.
inline std::string utf16ToUtf8(std::u16string_view text, char32_t loneSurrogate = kReplacementCharacter)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = loneSurrogate;
        }
        appendUtf8(out, c);
    }
    return out;
}

} // namespace win32
