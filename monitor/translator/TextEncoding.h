#pragma once
// Text conversions of the translator. The monitor's texts are UTF-8 throughout; language files arrive
// as UTF-16 or 8-bit text and head stations report UTF-8 that cannot be trusted to be well formed.
#include <cstddef>
#include <string>
#include <string_view>

namespace monitor {

// UTF-16 code units as UTF-8; a surrogate without its partner becomes '?'.
std::string Utf16ToUtf8(std::u16string_view text);

// Windows-1252 bytes (the 8-bit language files written on Windows) as UTF-8. The five bytes that
// code page leaves undefined stand for the control characters of the same value.
std::string Windows1252ToUtf8(std::string_view text);

// True for well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// A text from a head station made fit to show: well-formed UTF-8 stays as it is, every byte that
// starts no well-formed sequence becomes '?'.
std::string Utf8ToOem(std::string_view text);

// The number of bytes of the first maxCharacters characters of a UTF-8 text (the whole text when it is
// shorter); a character is never cut.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxCharacters);

} // namespace monitor
