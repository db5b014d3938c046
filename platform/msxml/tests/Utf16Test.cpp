/*
 * Checks the conversions between UTF-8 and UTF-16 on fixed pairs in both directions, then on
 * malformed input, which is replaced by U+FFFD rather than refused.
 */
#include "platform/msxml/Utf16.h"

#include <gtest/gtest.h>

using namespace msxml;

TEST(Utf16Test, ConvertsBothWaysAndReplacesBrokenSequences) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case roundTrips[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA4\xE2\x82\xAC", u"\u00E4\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const auto& c : roundTrips) {
        EXPECT_EQ(toUtf16(c.utf8), c.utf16);
        EXPECT_EQ(toUtf8(c.utf16), c.utf8);
        // The length counts UTF-16 units, so the four bytes of U+1F600 give 2.
        EXPECT_EQ(utf16Length(c.utf8), c.utf16.size());
    }
    // Broken input becomes U+FFFD and never reads past the end.
    EXPECT_EQ(toUtf16("a\xC3"), u"a\uFFFD");
    // A cut-off sequence gives one U+FFFD per byte; the complete but invalid ones below give one
    // altogether.
    EXPECT_EQ(toUtf16("\xE2\x82"), u"\uFFFD\uFFFD");
    EXPECT_EQ(toUtf16("\xC0\xAF"), u"\uFFFD");           // overlong
    EXPECT_EQ(toUtf16("\xED\xA0\x80"), u"\uFFFD");       // encoded surrogate
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xDC00)) + u"x"), "\xEF\xBF\xBDx");
}
