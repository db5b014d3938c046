#pragma once
// Text to number and number to text. Failures are standard exceptions with fixed texts:
//   invalid_argument "Input is empty"             null or empty text
//   runtime_error    "Input format is not valid"  characters after the number, a sign on an unsigned
//                                                 value, a text to_bool does not know, a pair that is
//                                                 not two hexadecimal digits
//   runtime_error    "Value is out of range"      outside the result's range
// A null text counts as empty. Numbers are read as wcstol/wcstoul read them: leading white space,
// an optional sign, radix 0 (by prefix) or 2..36, "0x" allowed with radix 16.
#include "platform/com/BstrT.h"
#include "platform/com/WinTypes.h"

#include <cstdint>
#include <vector>

class CConversions {
public:
    static std::int32_t to_long(const OLECHAR* text, int radix = 10);
    static std::uint32_t to_unsigned_long(const OLECHAR* text, int radix = 10);
    static std::uint32_t to_unsigned_int(const OLECHAR* text, int radix = 10);
    static std::uint16_t to_unsigned_short(const OLECHAR* text, int radix = 10);
    static std::uint8_t to_unsigned_char(const OLECHAR* text, int radix = 10);
    static std::uint8_t to_unsigned_char(const _bstr_t& text, int radix = 10);
    // "0", "false" and "" give false; "1" and "true" give true (exact case).
    static bool to_bool(const OLECHAR* text);
    // Two hexadecimal digits per byte; with removeBlanks every U+0020 is taken out first.
    // invalid_argument "Invalid argument at CConversions::to_byte_array" for an odd count of digits.
    static std::vector<BYTE> to_byte_array(const OLECHAR* text, bool removeBlanks);

    static _bstr_t to_string(bool value);
    // "VARIANT_TRUE" for -1, "VARIANT_FALSE" for any other value.
    static _bstr_t to_string(VARIANT_BOOL value);
    static _bstr_t to_string(long value);
    static _bstr_t to_string(unsigned long value);
    static _bstr_t to_string(int value);
    static _bstr_t to_string(unsigned int value);
    static _bstr_t to_string(unsigned char value);
    // Upper case, two characters per byte. invalid_argument "Input values are inconsistent" for a
    // null pointer with a count or a pointer without one; null with 0 gives "".
    static _bstr_t to_hex_string(const BYTE* bytes, std::uint32_t count);
};
