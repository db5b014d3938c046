/*
 * Checks the conversions to and from UTF-8 with literal byte sequences, including input that is
 * broken or incomplete.
 */
#include "monitor/translator/TextEncoding.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

TEST(TextEncoding, Utf16PairsBecomeOneCharacterAndLoneSurrogatesAQuestionMark)
{
    EXPECT_EQ(Utf16ToUtf8(u"Gr\u00f6\u00dfe \u20ac"), "Größe €");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD83D, u'b', 0xDE00}), "a?b?");
}

TEST(TextEncoding, Windows1252HighBytes)
{
    EXPECT_EQ(Windows1252ToUtf8("\x80 \xE4\x9F"), "€ äŸ");
    EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xC2\x81");  // undefined in the code page: kept as its control character
}

TEST(TextEncoding, Utf8ToOemKeepsWellFormedTextAndMarksBrokenBytes)
{
    // Each broken byte gives its own question mark, so a refused three-byte sequence becomes
    // three. The literal "a\xFF" "b" is split because b would otherwise be read as another hex
    // digit.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Station \xC3\xA4", "Station \xC3\xA4"},
        {"a\xFF" "b", "a?b"},
        {"\xC3", "?"},                    // sequence cut off at the end
        {"\xC0\xAF", "??"},                // overlong '/'
        {"\xED\xA0\x80", "???"},           // a surrogate
        {"\xF4\x90\x80\x80", "????"},      // past U+10FFFF
        {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToOem(c.in), c.out) << c.in;
        // Ties both functions together: text is valid exactly when the conversion leaves it
        // unchanged.
        EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out) << c.in;
    }
}

TEST(TextEncoding, PrefixNeverCutsACharacter)
{
    // The limit counts characters but the result counts bytes: two umlauts take four.
    EXPECT_EQ(Utf8PrefixBytes("äöü", 2), 4u);
    EXPECT_EQ(Utf8PrefixBytes("ab", 5), 2u);
    EXPECT_EQ(Utf8PrefixBytes("a\xF0\x9F\x98\x80", 2), 5u);
}

} // namespace
} // namespace monitor
