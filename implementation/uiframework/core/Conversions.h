#pragma once
// Text <-> number conversions of the user-interface framework. Bad input raises
// std::invalid_argument ("Input is empty") or std::runtime_error ("Input format is not valid",
// "Value is out of range"); the exception's what() is the message.
#include <cstdint>
#include <string>
#include <string_view>

namespace uiframework {

inline constexpr const char* kInputIsEmpty = "Input is empty";
inline constexpr const char* kInputFormatNotValid = "Input format is not valid";
inline constexpr const char* kValueOutOfRange = "Value is out of range";

struct CConversions {
    // radix 0: "0x" hexadecimal, leading "0" octal, else decimal (as wcstol/wcstoul).
    static int32_t to_long(std::u16string_view text, int radix = 10);
    static int32_t to_int(std::u16string_view text, int radix = 10) { return to_long(text, radix); }
    static uint32_t to_unsigned_long(std::u16string_view text, int radix = 10);
    static uint32_t to_unsigned_int(std::u16string_view text, int radix = 10) { return to_unsigned_long(text, radix); }
    static uint8_t to_unsigned_char(std::u16string_view text, int radix = 10);
    static double to_double(std::u16string_view text);
    static int64_t to_int64(std::u16string_view text);
    static uint64_t to_uint64(std::u16string_view text);
    static bool to_bool(std::u16string_view text);

    static std::u16string from_int64(int64_t value);
    static std::u16string from_uint64(uint64_t value);
};

// wcstoul in base 10 without checks: stops at the first non-digit, no digits give 0, "-1" gives
// 4294967295.
uint32_t ParseDecimalLenient(std::u16string_view text);

} // namespace uiframework
