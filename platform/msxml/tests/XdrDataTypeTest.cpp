/*
 * Checks the data type rules of XDR schemas as tables of type name, text and expected result. One
 * test asks whether a text is a valid value of its type, the other how long that value is, which
 * is what a schema's length bounds are measured against. The two share no state, and a failing row
 * is identified by its type and quoted text.
 */
#include "platform/msxml/XdrDataType.h"

#include <gtest/gtest.h>

using namespace msxml;

TEST(XdrDataTypeTest, ValuesAreCheckedByType) {
    struct Case {
        const char* type;
        const char* value;
        bool valid;
    };
    // Integers are probed at the ends of their range: i1 takes -128 and refuses 128, ui1 takes 255
    // and refuses 256. Blanks around an int and a leading plus are accepted, a fraction or an
    // exponent is not. A type name that is not known accepts its value.
    const Case cases[] = {
        {"string", "", true},          {"string", " any < text ", true},
        {"int", "-2147483648", true},  {"int", "2147483648", false},  {"int", " 42 ", true},   {"int", "4.0", false},
        {"int", "", false},            {"int", "+7", true},           {"int", "1e3", false},
        {"i1", "-128", true},          {"i1", "128", false},          {"i2", "32767", true},  {"i2", "-32769", false},
        {"i4", "-1", true},            {"i8", "-9223372036854775808", true}, {"i8", "9223372036854775808", false},
        {"ui1", "255", true},          {"ui1", "256", false},         {"ui1", "-1", false},   {"ui1", "+0", true},
        {"ui2", "65535", true},        {"ui2", "65536", false},       {"ui4", "4294967295", true}, {"ui4", "4294967296", false},
        {"ui8", "18446744073709551615", true}, {"ui8", "18446744073709551616", false},
        {"number", "-1.5e-3", true},   {"number", ".5", true},        {"number", "1.", true}, {"number", "e5", false},
        {"number", "1.2.3", false},    {"r8", "3.14", true},          {"float", "abc", false},
        {"fixed.14.4", "12345678901234.1234", true}, {"fixed.14.4", "1.12345", false},
        {"boolean", "0", true},        {"boolean", "1", true},        {"boolean", "true", false}, {"boolean", "2", false},
        {"id", "d5", true},            {"id", "5d", false},           {"id", "a:b", false},   {"idref", "x_1", true},
        {"idrefs", "a b  c", true},    {"idrefs", "", false},         {"nmtoken", "1-a", true}, {"nmtokens", "a b", true},
        {"uri", "http://host/x", true}, {"uri", "a b", false},
        {"uuid", "036D1499-387B-11D4-86E1-00E0987270B9", true}, {"uuid", "{036D1499-387B-11D4-86E1-00E0987270B9}", true},
        {"uuid", "036D1499387B11D486E100E0987270B9", false},
        {"bin.hex", "01AF", true},     {"bin.hex", "1AF", false},     {"bin.hex", "0G", false},
        {"bin.base64", "QUJD", true},  {"bin.base64", "QUJ", false},
        {"char", "x", true},           {"char", "xy", false},
        {"date", "2026-03-01", true},  {"date", "2026-3-1", false},   {"date", "2026-02-30x", false},
        {"time", "12:30:05", true},    {"time", "25:00", false},      {"time.tz", "12:30:05+01:00", true},
        {"dateTime", "2026-03-01T12:30:05.123", true}, {"dateTime", "2026-03-01", true},
        {"dateTime", "2026-03-01 12:30", false}, {"dateTime.tz", "2026-03-01T12:30:05Z", true},
        {"unknownType", "whatever", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.value + "'");
        // The list is empty because these types take no set of permitted values; enumeration,
        // which does, is checked below.
        EXPECT_EQ(XdrDataType::isValid(c.type, c.value, {}), c.valid);
    }
    EXPECT_TRUE(XdrDataType::isValid("enumeration", "b", {"a", "b"}));
    // Members are compared with case, so B does not match b.
    EXPECT_FALSE(XdrDataType::isValid("enumeration", "B", {"a", "b"}));
    EXPECT_FALSE(XdrDataType::isValid("enumeration", "", {"a", "b"}));
}

TEST(XdrDataTypeTest, LengthsOfTheTypesThatHaveOne) {
    struct Case {
        const char* type;
        const char* value;
        // No value means that the type has no length, which differs from a length of 0.
        std::optional<std::size_t> length;
    };
    // The binary types count decoded bytes: the four hex digits 01AF make 2, and QQ== makes 1 with
    // its padding and line break ignored. A number is counted without its outer blanks, so ' -1.5
    // ' gives 4.
    const Case cases[] = {
        {"", "abc", 3},
        {"string", " a b ", 5},           // a string keeps its blanks
        {"string", "\xC3\xA4\xE2\x82\xAC", 2}, // two characters of two and three bytes
        {"string", "\xF0\x9F\x99\x82", 2},     // beyond the basic plane: two UTF-16 units
        {"number", " -1.5 ", 4},
        {"bin.hex", "01AF", 2},
        {"bin.base64", "QUJD", 3},
        {"bin.base64", "QUI=", 2},
        {"bin.base64", "QQ==\r\n", 1},
        {"int", "12345", std::nullopt},
        {"date", "2026-03-01", std::nullopt},
        {"enumeration", "a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.value + "'");
        EXPECT_EQ(XdrDataType::length(c.type, c.value), c.length);
    }
}
