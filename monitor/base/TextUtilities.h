#pragma once
// Small text helpers of the monitor: formatted append, yes/no, version words, hexadecimal digits and
// numbers.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace monitor {

// printf into a new text of the length it needs; empty for an empty or broken format.
std::string FormatTextV(const char* format, va_list args);
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats at the end of the text; the count of characters added.
int SprintfCat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The translated "Yes" or "No".
std::string YesNoText(bool value);

// "V<major>.<minor>" (case-insensitive, at most 31 characters) as the 16-bit version word: major in the
// top 4 bits, minor in the low 12 bits ("V1.4" is 0x1004, "v2.10.3" is 0x200A); 0 when it is no version.
std::uint16_t ParseVersionText(const char* text);

// 0..15 for a hexadecimal digit of either case, -1 otherwise.
int HexDigitValue(char c);
// 0 and the byte (first character the high nibble) stored when byte is given; -1 when the first
// character is no hexadecimal digit, -2 when only the second is not.
int HexPairToByte(char high, char low, std::uint8_t* byte = nullptr);
// A decimal number, or a hexadecimal one after "0x"/"0X"; both may start with "-". A hexadecimal text
// with any other character is 0; a decimal one ends at its first non-digit. 0 for a null text.
std::int32_t ParseNumberText(const char* text);

// True when both printf formats have the same conversions (length modifier and conversion character)
// in the same order, and neither has %n or a '*' width or precision.
bool FormatConversionsMatch(std::string_view builtIn, std::string_view candidate);

} // namespace monitor
