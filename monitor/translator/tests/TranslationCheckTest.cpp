#include "monitor/translator/TranslationCheck.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

TEST(TranslationCheck, StructureTable)
{
    struct Case {
        const char* key;
        const char* translation;
        bool matches;
    } cases[] = {
        {"Device %s has %d warnings", "Gerät %s hat %d Warnungen", true},
        {"%d files", "%i Dateien", false},                       // a different specifier
        {"%5.2f V", "%5.1f V", false},                           // compared character for character
        {"%d of %s", "%s: %d", false},                           // order matters
        {"100%% done, %s", "%s zu 100 %% fertig", true},         // a doubled percent is no specifier
        {"Load: 50%", "Last: 50%", true},                        // a specifier may run to the end
        {"%s", "%s %n", false},
        {"<cred>Error<f/bold>", "<cred>Fehler<f/bold>", true},
        {"<cred>Error<f/bold>", "<f/bold>Fehler<cred>", false},  // swapped tags
        {"<cred>Error", "Fehler", false},                        // tag lost
        {"<cbold>Error", "Fehler", true},                        // not one of the tags
        {"<<cred>x", "<cred>y", true},
        {" OK", "OK", false},
        {"OK ", "OK", false},
        {"OK", "  OK", false},
        {"  Name:  ", "  Name:  ", true},
        {"   ", "   ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslationStructureMatches(c.key, c.translation), c.matches) << c.key << " / " << c.translation;
}

TEST(TranslationCheck, EscapeTable)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {R"(Line one\nLine two)", "Line one\nLine two"},
        {R"(Say \"yes\"\r)", "Say \"yes\"\r"},
        {R"(a\tb\nc)", R"(a\tb\nc)"},  // the first unknown escape ends the decoding
        {R"(\nx\qy\n)", "\nx\\qy\\n"},
        {R"(end\)", R"(end\)"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeEscapes(c.in), c.out) << c.in;
}

} // namespace
} // namespace monitor
