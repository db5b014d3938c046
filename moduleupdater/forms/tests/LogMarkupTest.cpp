/*
 * Checks how a marked-up log line becomes coloured and styled runs, and how the same line reads
 * with its tags removed. Describe flattens the runs into one string, so a table can state markup
 * and expected result side by side. The colour lookup behind the tags is tested separately.
 */
#include "moduleupdater/forms/LogMarkup.h"

#include <gtest/gtest.h>

namespace moduleupdater {
namespace {

// Colours hold blue, green and red from the high byte to the low one, so pure red is 0x0000FF.
constexpr LogColour kRed = 0x0000FF;
constexpr LogColour kGreen = 0x008000;
// Differs from black and from the named colours above, so a result shows whether text kept the
// start colour.
constexpr LogColour kStart = 0x123456;

// Writes each run as its style in brackets and then its text: bold text in 0x008000 gives "[008000
// b]OK".
std::string Describe(const std::vector<LogRun>& runs)
{
    std::string text;
    for (const LogRun& run : runs) {
        char style[64];
        std::snprintf(style, sizeof style, "[%06X%s%s%s]", run.Style.Colour, run.Style.Bold ? " b" : "",
            run.Style.Italic ? " i" : "", run.Style.Underline ? " u" : "");
        text += style + run.Text;
    }
    return text;
}

TEST(LogMarkup, TagsColourAndStyleTheTextThatFollows)
{
    // Styles are independent: in the fourth case closing underline leaves italic on for the "d". A
    // doubled '<' stands for one literal '<'.
    struct Case {
        const char* markup;
        const char* runs;
    } const cases[] = {
        {"plain text", "[000000]plain text"}, // no '<': black, whatever the start colour
        {"<cred>Connect ERROR: -100", "[0000FF]Connect ERROR: -100"},
        {"<CGREEN>Login <fbold>OK<f/bold>!", "[008000]Login [008000 b]OK[008000]!"},
        {"a<funderline>b<fitalic>c<f/underline>d", "[123456]a[123456 u]b[123456 i u]c[123456 i]d"},
        {"<cnosuch>x", "[123456]nosuch>x"},       // unknown colour: only "<c" goes
        {"<fsize12>x<other tag>y", "[123456]xy"}, // other tags vanish
        {"1 << 2", "[123456]1 < 2"},
        {"cut <cred", "[123456]cut "},            // a tag that never closes ends the text
        {"<cred>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(ParseLogMarkup(c.markup, kStart)), c.runs) << c.markup;
}

TEST(LogMarkup, PlainTextIsTheLineWithoutItsTags)
{
    EXPECT_EQ(LogPlainText("<cred>Login ERROR: -3"), "Login ERROR: -3");
    EXPECT_EQ(LogPlainText("<cred>Wrong <fbold>password<f/bold> ERROR"), "Wrong password ERROR");
    EXPECT_EQ(LogPlainText("1 << 2"), "1 < 2");
}

TEST(LogMarkup, ColourNamesHaveTheirWindowsValues)
{
    EXPECT_EQ(LogColourByName("red"), kRed);
    // The capital letter shows that the lookup ignores case.
    EXPECT_EQ(LogColourByName("Green"), kGreen);
    EXPECT_EQ(LogColourByName("skyblue"), 0xF0CAA6u);
    EXPECT_EQ(LogColourByName("medgray"), 0xA4A0A0u);
    EXPECT_FALSE(LogColourByName("orange").has_value());
}

} // namespace
} // namespace moduleupdater
