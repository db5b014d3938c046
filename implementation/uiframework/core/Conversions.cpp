/*
 * Converts between UTF-16 text and numbers. The 32-bit and floating-point parsers narrow the text
 * and hand it to the C library, which skips leading white space but leaves trailing white space as
 * an error. The 64-bit parsers first trim both ends and check the digits themselves. Failures are
 * raised as exceptions, with empty input as a type of its own, while ParseDecimalLenient gives a
 * number for whatever it is handed.
 */
#include "implementation/uiframework/core/Conversions.h"

#include "implementation/uiframework/core/TextHelpers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace uiframework {

namespace {

// These helpers must stay noreturn: callers carry on after them as if the check had passed, and
// to_bool ends in one without returning a value.
[[noreturn]] void empty() { throw std::invalid_argument(kInputIsEmpty); }
[[noreturn]] void badFormat() { throw std::runtime_error(kInputFormatNotValid); }
[[noreturn]] void outOfRange() { throw std::runtime_error(kValueOutOfRange); }

bool isWhite(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

// The white space that strtoull skips in the C locale, which is wider than isWhite by vertical tab
// and form feed.
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Copies char by char, which is right only for ASCII such as the digits and minus sign of
// std::to_string.
std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Trimmed sign and digits of a 64-bit integer text; false when anything else is there.
bool splitInteger(std::u16string_view text, bool& negative, std::string& digits)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && isWhite(text[begin]))
        ++begin;
    while (end > begin && isWhite(text[end - 1]))
        --end;
    // Text of white space alone counts as empty and throws here instead of returning false.
    if (begin == end)
        empty();
    negative = false;
    if (text[begin] == u'+' || text[begin] == u'-') {
        negative = text[begin] == u'-';
        ++begin;
    }
    // A sign with no digits after it is malformed. For comparison, " -42 " passes with negative
    // set and digits "42".
    if (begin == end)
        return false;
    digits.clear();
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        digits.push_back(static_cast<char>(text[i]));
    }
    return true;
}

} // namespace

int32_t CConversions::to_long(std::u16string_view text, int radix)
{
    if (text.empty())
        empty();
    // Digits, signs, exponents and prefixes are ASCII: any other code unit stops the parser.
    const std::string s = NarrowAscii(text);
    // The C parsers set errno on failure but do not clear it on success, so an old ERANGE would
    // look like an overflow.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(s.c_str(), &end, radix);
    // The parser must have used up the whole text: "12a" and "12 " both stop early and are
    // refused.
    if (*end != '\0')
        badFormat();
    // The 64-bit parse lets 2147483648 through, so the 32-bit limits are checked here; ERANGE
    // covers numbers too big even for 64 bits.
    if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        outOfRange();
    return static_cast<int32_t>(value);
}

uint32_t CConversions::to_unsigned_long(std::u16string_view text, int radix)
{
    if (text.empty())
        empty();
    const std::string s = NarrowAscii(text);
    // A minus sign is refused also after leading white space: the C parser would wrap it round.
    std::size_t first = 0;
    while (first < s.size() && isCSpace(s[first]))
        ++first;
    if (first < s.size() && s[first] == '-')
        badFormat();
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(s.c_str(), &end, radix);
    if (*end != '\0')
        badFormat();
    if (errno == ERANGE || value > std::numeric_limits<uint32_t>::max())
        outOfRange();
    return static_cast<uint32_t>(value);
}

uint8_t CConversions::to_unsigned_char(std::u16string_view text, int radix)
{
    const uint32_t value = to_unsigned_long(text, radix);
    if (value > 255)
        outOfRange();
    return static_cast<uint8_t>(value);
}

double CConversions::to_double(std::u16string_view text)
{
    if (text.empty())
        empty();
    const std::string s = NarrowAscii(text);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (*end != '\0' || end == s.c_str())
        badFormat();
    // ERANGE can also mean underflow. "1e999" becomes infinity and is refused, while a tiny
    // "1e-400" is accepted as the near-zero result.
    if (errno == ERANGE && std::isinf(value))
        outOfRange();
    return value;
}

int64_t CConversions::to_int64(std::u16string_view text)
{
    bool negative = false;
    std::string digits;
    if (!splitInteger(text, negative, digits))
        badFormat();
    errno = 0;
    char* end = nullptr;
    // The sign is put back before parsing because the lowest value, -9223372036854775808, has no
    // positive counterpart in 64 bits.
    const std::string signed_ = (negative ? "-" : "") + digits;
    const long long value = std::strtoll(signed_.c_str(), &end, 10);
    // Overflow is reported here as a format error, unlike in the 32-bit parsers.
    if (errno == ERANGE)
        badFormat();
    return value;
}

uint64_t CConversions::to_uint64(std::u16string_view text)
{
    if (!text.empty() && text.front() == u'-')
        badFormat();
    bool negative = false;
    std::string digits;
    // Any minus sign is refused, even in "-0"; a plus sign is accepted.
    if (!splitInteger(text, negative, digits) || negative)
        badFormat();
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits.c_str(), &end, 10);
    if (errno == ERANGE)
        badFormat();
    return value;
}

bool CConversions::to_bool(std::u16string_view text)
{
    if (text == u"1" || text == u"true")
        return true;
    // Empty text means false here and is no error. Matching is exact, so "TRUE" or " 1" is a
    // format error.
    if (text.empty() || text == u"0" || text == u"false")
        return false;
    badFormat();
}

std::u16string CConversions::from_int64(int64_t value) { return widen(std::to_string(value)); }

std::u16string CConversions::from_uint64(uint64_t value) { return widen(std::to_string(value)); }

uint32_t ParseDecimalLenient(std::u16string_view text)
{
    const std::string s = NarrowAscii(text);
    std::size_t i = 0;
    while (i < s.size() && isCSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(s[i] - '0');
        // Stopping at the first excess keeps magnitude below 2^32 before each step, so the 64-bit
        // multiplication cannot wrap. The sign no longer counts after an overflow.
        if (magnitude > std::numeric_limits<uint32_t>::max()) {
            overflow = true;
            break;
        }
    }
    // As the 32-bit C parser: an overflow gives the largest value, a minus sign negates modulo 2^32.
    if (overflow)
        return std::numeric_limits<uint32_t>::max();
    const auto value = static_cast<uint32_t>(magnitude);
    // "-1" gives 4294967295, which a caller can cast back to -1.
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

} // namespace uiframework
