/*
 * Converts between text and numbers, flags or byte arrays, and refuses input that is not wholly
 * consumed. The integer readers share parse, which yields a sign and a magnitude; each caller then
 * applies the range of its own type. Empty numeric text raises invalid_argument, while bad format
 * and range raise runtime_error. The writers build decimal or hexadecimal text without a prefix.
 */
#include "implementation/dtmbaselibrary/Conversions.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace {

const char* const InputIsEmpty = "Input is empty";
const char* const InputFormatNotValid = "Input format is not valid";
const char* const ValueOutOfRange = "Value is out of range";

bool isSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    // Larger than the highest radix, 36, so a character that is no digit ends a number in every
    // radix.
    return 99;
}

std::u16string_view viewOf(const OLECHAR* text)
{
    // Null is treated as empty text, so the readers need no null check of their own.
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

struct Parsed {
    bool negative = false;
    std::uint64_t magnitude = 0; // saturates above 32 bits
};

// The number at the start of the text, read as wcstol/wcstoul read it. Throws for an empty text,
// a text without digits and characters after the number.
Parsed parse(std::u16string_view text, int radix, bool refuseSign)
{
    // Only text of length zero counts as empty. Blanks alone pass this test and fail later as a
    // format error, because no digit follows.
    if (text.empty())
        throw std::invalid_argument(InputIsEmpty);
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    Parsed result;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        result.negative = text[i] == u'-';
        ++i;
    }
    // A minus sign on an unsigned value is refused wherever the white space puts it.
    if (result.negative && refuseSign)
        throw std::runtime_error(InputFormatNotValid);
    if (radix != 0 && (radix < 2 || radix > 36))
        throw std::runtime_error(InputFormatNotValid);
    // The prefix counts only with a hexadecimal digit behind it. "0x" alone in radix 0 is
    // therefore read as octal 0, and the leftover x makes it a format error.
    const bool hexPrefix = i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
                           i + 2 < text.size() && digitValue(text[i + 2]) < 16;
    // Radix 0 lets the text decide: "0x1F" is 31, "010" is 8 and "10" is 10.
    if (radix == 0)
        radix = hexPrefix ? 16 : (i < text.size() && text[i] == u'0' ? 8 : 10);
    if (radix == 16 && hexPrefix)
        i += 2;
    const std::size_t firstDigit = i;
    while (i < text.size() && digitValue(text[i]) < radix) {
        result.magnitude = result.magnitude * static_cast<unsigned>(radix) + static_cast<unsigned>(digitValue(text[i]));
        // Holding the value just above 32 bits keeps the next multiplication from overflowing 64
        // bits. The loop goes on, so a long number with a stray letter at its end is reported as
        // bad format, not as out of range.
        if (result.magnitude > 0xFFFFFFFFull)
            result.magnitude = 0x100000000ull;
        ++i;
    }
    // Leading white space is skipped but trailing white space is not, so "5 " is refused.
    if (i == firstDigit || i != text.size())
        throw std::runtime_error(InputFormatNotValid);
    return result;
}

std::uint32_t parseUnsigned(const OLECHAR* text, int radix, std::uint32_t maximum)
{
    const Parsed parsed = parse(viewOf(text), radix, true);
    // The saturated magnitude 0x100000000 exceeds even the 32-bit maximum, so "4294967296" ends
    // here.
    if (parsed.magnitude > maximum)
        throw std::runtime_error(ValueOutOfRange);
    return static_cast<std::uint32_t>(parsed.magnitude);
}

_bstr_t decimal(const std::string& text)
{
    return _bstr_t(text.c_str());
}

} // namespace

std::int32_t CConversions::to_long(const OLECHAR* text, int radix)
{
    const Parsed parsed = parse(viewOf(text), radix, false);
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (parsed.magnitude > (parsed.negative ? 0x80000000ull : 0x7FFFFFFFull))
        throw std::runtime_error(ValueOutOfRange);
    // Negating in 64 bits avoids overflow for the magnitude 0x80000000, which has no positive
    // 32-bit form.
    const auto magnitude = static_cast<std::int64_t>(parsed.magnitude);
    return static_cast<std::int32_t>(parsed.negative ? -magnitude : magnitude);
}

std::uint32_t CConversions::to_unsigned_long(const OLECHAR* text, int radix)
{
    return parseUnsigned(text, radix, 0xFFFFFFFFu);
}

std::uint32_t CConversions::to_unsigned_int(const OLECHAR* text, int radix)
{
    return parseUnsigned(text, radix, 0xFFFFFFFFu);
}

std::uint16_t CConversions::to_unsigned_short(const OLECHAR* text, int radix)
{
    return static_cast<std::uint16_t>(parseUnsigned(text, radix, 0xFFFFu));
}

std::uint8_t CConversions::to_unsigned_char(const OLECHAR* text, int radix)
{
    return static_cast<std::uint8_t>(parseUnsigned(text, radix, 0xFFu));
}

std::uint8_t CConversions::to_unsigned_char(const _bstr_t& text, int radix)
{
    return to_unsigned_char(static_cast<const OLECHAR*>(text), radix);
}

bool CConversions::to_bool(const OLECHAR* text)
{
    const std::u16string_view view = viewOf(text);
    // Null and empty text mean false. The comparison is exact, so "TRUE" or " 1" throws.
    if (view.empty() || view == u"0" || view == u"false")
        return false;
    if (view == u"1" || view == u"true")
        return true;
    throw std::runtime_error(InputFormatNotValid);
}

std::vector<BYTE> CConversions::to_byte_array(const OLECHAR* text, bool removeBlanks)
{
    std::u16string digits(viewOf(text));
    if (removeBlanks)
        std::erase(digits, u' ');
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("Invalid argument at CConversions::to_byte_array");
    std::vector<BYTE> bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = digitValue(digits[i]);
        const int low = digitValue(digits[i + 1]);
        // A tab, or a blank that was not removed, has digit value 99 and is refused here.
        if (high >= 16 || low >= 16)
            throw std::runtime_error(InputFormatNotValid);
        bytes.push_back(static_cast<BYTE>(high * 16 + low));
    }
    return bytes;
}

_bstr_t CConversions::to_string(bool value)
{
    return _bstr_t(value ? "1" : "0");
}

_bstr_t CConversions::to_string(VARIANT_BOOL value)
{
    // Only VARIANT_TRUE, which is -1, gives the true text; a value of 1 gives "VARIANT_FALSE".
    return _bstr_t(value == VARIANT_TRUE ? "VARIANT_TRUE" : "VARIANT_FALSE");
}

_bstr_t CConversions::to_string(long value)
{
    return decimal(std::to_string(value));
}

_bstr_t CConversions::to_string(unsigned long value)
{
    return decimal(std::to_string(value));
}

_bstr_t CConversions::to_string(int value)
{
    return decimal(std::to_string(value));
}

_bstr_t CConversions::to_string(unsigned int value)
{
    return decimal(std::to_string(value));
}

_bstr_t CConversions::to_string(unsigned char value)
{
    // The byte is written as a number: 65 becomes "65", not "A".
    return decimal(std::to_string(static_cast<int>(value)));
}

_bstr_t CConversions::to_hex_string(const BYTE* bytes, std::uint32_t count)
{
    // The pointer and the count must agree: null goes with 0 and gives empty text, and either one
    // without the other is refused.
    if ((bytes == nullptr) != (count == 0))
        throw std::invalid_argument("Input values are inconsistent");
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    std::u16string text;
    text.reserve(static_cast<std::size_t>(count) * 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The high half comes first, so 0xAF is written as "AF", which to_byte_array reads back.
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 0x0F];
    }
    return _bstr_t(std::u16string_view(text));
}
