/*
 * Feeds hand-built language files to the parser and checks the language id, the entries taken and
 * whether the file was read to its end. An entry is a key length, key, terminator, text length,
 * text and terminator, with lengths in 16-bit units. Parsing stops at the first entry that does
 * not fit and keeps those before it.
 */
#include "implementation/dtmbaselibrary/BinaryLanguageFile.h"

#include "LanguageFileBuilder.h"

#include <gtest/gtest.h>

using dtmtest::LanguageFileBuilder;

namespace {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Empty when the file has four bytes or fewer, even though four would be enough to hold the
    // id.
    std::optional<std::uint32_t> languageId;
    Entries entries;
    // False when bytes were left over that did not form an entry. A file too short for an id still
    // counts as complete.
    bool complete;
};

std::vector<Case> cases()
{
    // A fresh builder for each row, so that cutting one file does not affect the next. The second
    // entry takes 4 + 12 + 2 + 4 + 18 + 2 = 42 bytes; cutting 30 leaves its length and four of the
    // six key characters.
    const auto two = [] { return LanguageFileBuilder(1031).entry(u"OK", u"Gut").entry(u"CANCEL", u"Abbrechen"); };
    return {
        {"two entries", two().bytes, 1031, {{u"OK", u"Gut"}, {u"CANCEL", u"Abbrechen"}}, true},
        {"empty key and text", LanguageFileBuilder(1033).entry(u"", u"").bytes, 1033, {{u"", u""}}, true},
        {"last terminator cut to one byte", two().cut(1).bytes, 1031, {{u"OK", u"Gut"}, {u"CANCEL", u"Abbrechen"}},
         true},
        {"last entry cut inside its text", two().cut(5).bytes, 1031, {{u"OK", u"Gut"}}, false},
        {"last entry cut inside its key", two().cut(30).bytes, 1031, {{u"OK", u"Gut"}}, false},
        {"last entry cut inside its text length", LanguageFileBuilder(7).entry(u"A", u"B").u32(1).units(u"K").units(
             std::u16string_view(u"\0", 1)).u32(2).cut(2).bytes, 7, {{u"A", u"B"}}, false},
        // 2K wraps to 0 in 32 bits: the key would seem to fit.
        {"key length that wraps", LanguageFileBuilder(1033).entry(u"A", u"B").u32(0x80000000u).units(u"XYZW").bytes,
         1033, {{u"A", u"B"}}, false},
        {"text length that wraps", LanguageFileBuilder(1033).u32(1).units(u"K").units(std::u16string_view(u"\0", 1))
                                       .u32(0xFFFFFFFFu).units(u"text").bytes,
         1033, {}, false},
        {"text length one past the end", LanguageFileBuilder(1033).u32(1).units(u"K").units(std::u16string_view(u"\0", 1))
                                             .u32(3).units(u"ab").units(std::u16string_view(u"\0", 1)).bytes,
         1033, {}, false},
        {"exactly four bytes", LanguageFileBuilder(1031).bytes, std::nullopt, {}, true},
        {"three bytes", LanguageFileBuilder(1031).cut(1).bytes, std::nullopt, {}, true},
        {"language id only and a stray byte", LanguageFileBuilder(1031).u32(0).cut(3).bytes, 1031, {}, false},
    };
}

} // namespace

// The rows cover lengths that lie as well as files cut short. In "text length one past the end",
// three units are claimed and six bytes do follow, but then no byte is left for the terminator, so
// the entry is refused.
TEST(BinaryLanguageFileTest, ReadsWholeEntriesAndStopsAtTheFirstThatDoesNotFit)
{
    for (const Case& c : cases()) {
        const BinaryLanguageFile file = ParseBinaryLanguageFile(c.bytes);
        EXPECT_EQ(file.languageId, c.languageId) << c.name;
        EXPECT_EQ(file.entries, c.entries) << c.name;
        EXPECT_EQ(file.complete, c.complete) << c.name;
    }
}
