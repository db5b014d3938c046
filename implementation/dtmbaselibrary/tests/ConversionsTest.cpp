/*
 * Runs the text and number conversions through tables of inputs, covering the limits of each type
 * and the kind and wording of each failure. A row wraps one conversion in a function, and a shared
 * check calls it and compares either the returned value or the exception. Conversions back to text
 * are compared directly.
 */
#include "implementation/dtmbaselibrary/tests/TestPrinters.h"
#include "implementation/dtmbaselibrary/Conversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

enum class Failure { None, InvalidArgument, RuntimeError };

// The value matters when the conversion returns, the message when it throws. Results are widened
// to 64 bits so that one field can hold both -2147483648 and 4294967295.
struct ParseCase {
    const char* name;
    std::function<std::int64_t()> parse;
    std::int64_t value;
    Failure failure;
    const char* message;
};

void check(const ParseCase& c)
{
    SCOPED_TRACE(c.name);
    try {
        EXPECT_EQ(c.parse(), c.value);
        // Catches a conversion that should have failed but returned, even when its result happens
        // to equal the 0 entered in the failing rows.
        EXPECT_EQ(c.failure, Failure::None);
    } catch (const std::invalid_argument& e) {
        // The two caught types are unrelated branches of the standard hierarchy, so neither
        // handler can take the other's exception. An exception of another type leaves this
        // function.
        EXPECT_EQ(c.failure, Failure::InvalidArgument);
        EXPECT_STREQ(e.what(), c.message);
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(c.failure, Failure::RuntimeError);
        EXPECT_STREQ(e.what(), c.message);
    }
}

const char* const Empty = "Input is empty";
const char* const Format = "Input format is not valid";
const char* const Range = "Value is out of range";

TEST(Conversions, ParsesNumbersAndFailsWithTheFixedTexts)
{
    using C = CConversions;
    // Limits are tested from both sides: 65535 fits an unsigned short and 65536 does not. Leading
    // blanks are accepted, trailing ones are a format error, and blanks alone are a format error
    // rather than empty input. A minus sign on an unsigned type is refused instead of wrapping -1
    // to 4294967295. Null text is an error for a long but false for a bool.
    const ParseCase cases[] = {
        {"long", [] { return C::to_long(u"-42"); }, -42, Failure::None, nullptr},
        {"long leading blanks", [] { return C::to_long(u"  17"); }, 17, Failure::None, nullptr},
        {"long minimum", [] { return C::to_long(u"-2147483648"); }, -2147483648LL, Failure::None, nullptr},
        {"long hex prefix radix 0", [] { return C::to_long(u"0x1F", 0); }, 31, Failure::None, nullptr},
        {"long trailing characters", [] { return C::to_long(u"12x"); }, 0, Failure::RuntimeError, Format},
        {"long trailing blank", [] { return C::to_long(u"12 "); }, 0, Failure::RuntimeError, Format},
        {"long no digits", [] { return C::to_long(u"  "); }, 0, Failure::RuntimeError, Format},
        {"long empty", [] { return C::to_long(u""); }, 0, Failure::InvalidArgument, Empty},
        {"long null", [] { return C::to_long(nullptr); }, 0, Failure::InvalidArgument, Empty},
        {"long too large", [] { return C::to_long(u"99999999999"); }, 0, Failure::RuntimeError, Range},
        {"long just too large", [] { return C::to_long(u"2147483648"); }, 0, Failure::RuntimeError, Range},
        {"unsigned long maximum", [] { return C::to_unsigned_long(u"4294967295"); }, 4294967295LL, Failure::None,
         nullptr},
        {"unsigned long too large", [] { return C::to_unsigned_long(u"4294967296"); }, 0, Failure::RuntimeError, Range},
        {"unsigned long minus", [] { return C::to_unsigned_long(u"-1"); }, 0, Failure::RuntimeError, Format},
        {"unsigned long blank minus", [] { return C::to_unsigned_long(u" -1"); }, 0, Failure::RuntimeError, Format},
        {"unsigned int hex", [] { return C::to_unsigned_int(u"ffff", 16); }, 0xFFFF, Failure::None, nullptr},
        {"unsigned short maximum", [] { return C::to_unsigned_short(u"65535"); }, 65535, Failure::None, nullptr},
        {"unsigned short too large", [] { return C::to_unsigned_short(u"65536"); }, 0, Failure::RuntimeError, Range},
        {"unsigned char too large", [] { return C::to_unsigned_char(u"256"); }, 0, Failure::RuntimeError, Range},
        {"unsigned char hex", [] { return C::to_unsigned_char(u"FF", 16); }, 255, Failure::None, nullptr},
        {"unsigned char hex prefix", [] { return C::to_unsigned_char(_bstr_t("0x7f"), 16); }, 127, Failure::None,
         nullptr},
        {"unsigned char digit beyond radix", [] { return C::to_unsigned_char(u"19", 8); }, 0, Failure::RuntimeError,
         Format},
        {"bool true", [] { return C::to_bool(u"true"); }, 1, Failure::None, nullptr},
        {"bool 0", [] { return C::to_bool(u"0"); }, 0, Failure::None, nullptr},
        {"bool empty", [] { return C::to_bool(nullptr); }, 0, Failure::None, nullptr},
        {"bool exact case", [] { return C::to_bool(u"TRUE"); }, 0, Failure::RuntimeError, Format},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(Conversions, ByteArraysFromHexText)
{
    // The flag makes the conversion ignore blanks, which leaves 0A1b and so two bytes. Digits may
    // be in either case.
    EXPECT_EQ(CConversions::to_byte_array(u"0A 1b", true), (std::vector<BYTE>{0x0A, 0x1B}));
    EXPECT_TRUE(CConversions::to_byte_array(u"", false).empty());
    EXPECT_TRUE(CConversions::to_byte_array(u"   ", true).empty());
    // Without the flag the blank counts, so "0A 1b" has five characters and cannot be split into
    // pairs. "+1" has an even length, but a general number parser would read it as 1, so the sign
    // must be refused separately.
    const ParseCase cases[] = {
        {"odd count", [] { return static_cast<std::int64_t>(CConversions::to_byte_array(u"0A 1b", false).size()); }, 0,
         Failure::InvalidArgument, "Invalid argument at CConversions::to_byte_array"},
        {"not hexadecimal", [] { return static_cast<std::int64_t>(CConversions::to_byte_array(u"0AG1", false).size()); },
         0, Failure::RuntimeError, Format},
        {"sign inside a pair", [] { return static_cast<std::int64_t>(CConversions::to_byte_array(u"+1", false).size()); },
         0, Failure::RuntimeError, Format},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(Conversions, NumbersAndBytesToText)
{
    EXPECT_EQ(CConversions::to_string(true), "1");
    EXPECT_EQ(CConversions::to_string(VARIANT_TRUE), "VARIANT_TRUE");
    // VARIANT_TRUE is -1. The value 1 is not equal to it and is therefore written as false, unlike
    // a C++ bool.
    EXPECT_EQ(CConversions::to_string(static_cast<VARIANT_BOOL>(1)), "VARIANT_FALSE");
    EXPECT_EQ(CConversions::to_string(-5L), "-5");
    EXPECT_EQ(CConversions::to_string(4294967295UL), "4294967295");
    // Written as a number, not as the character with code 200.
    EXPECT_EQ(CConversions::to_string(static_cast<unsigned char>(200)), "200");

    const BYTE bytes[] = {0x0A, 0xFF};
    // Each byte gives two upper-case digits, so 0x0A keeps its leading zero.
    EXPECT_EQ(CConversions::to_hex_string(bytes, 2), "0AFF");
    EXPECT_EQ(CConversions::to_hex_string(nullptr, 0).length(), 0u);
    // Pointer and length have to agree: null with length 0 gives an empty text, while null with
    // length 2, or a real pointer with length 0 as below, is refused.
    EXPECT_THROW(CConversions::to_hex_string(nullptr, 2), std::invalid_argument);
    try {
        CConversions::to_hex_string(bytes, 0);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Input values are inconsistent");
    }
}

} // namespace
