/*
 * Checks the small text helpers: reading versions, numbers and hex digits, appending formatted
 * text, and comparing the conversions of two format strings. The parsers answer unusable input
 * with 0, the hex helpers with negative codes. The translation hook is shared by the whole
 * process, so a test that sets it has to clear it again.
 */
#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"

#include <gtest/gtest.h>

namespace {

TEST(TextUtilities, ParseVersionText)
{
    struct Case {
        const char* text;
        std::uint16_t version;
    };
    // The major number fills the top four bits and the minor the lower twelve: 3.266 gives 0x3000
    // + 0x10A. A third part is ignored; without the letter or the dot the result is 0.
    const Case cases[] = {
        {"V1.4", 0x1004},  {"v2.10.3", 0x200A}, {"Firmware V3.266", 0x310A}, {"1.4", 0},
        {"V1", 0},         {"", 0},             {nullptr, 0},
        {"V1.4 and a text of 32 characters", 0},  // too long
    };
    for (const auto& c : cases)
        EXPECT_EQ(monitor::ParseVersionText(c.text), c.version) << (c.text ? c.text : "(null)");
}

TEST(TextUtilities, ParseNumberText)
{
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // A decimal number ends at the first foreign character, so "12x" gives 12, but a bad hex digit
    // spoils the whole text. 0xFFFFFFFF wraps to -1.
    const Case cases[] = {
        {"-0x10", -16}, {"0x1G", 0}, {"12x", 12}, {"0XfF", 255}, {"1x5", 0}, {"-42", -42},
        {"", 0},        {nullptr, 0}, {"0xFFFFFFFF", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(monitor::ParseNumberText(c.text), c.value) << (c.text ? c.text : "(null)");
}

TEST(TextUtilities, HexDigits)
{
    EXPECT_EQ(monitor::HexDigitValue('0'), 0);
    EXPECT_EQ(monitor::HexDigitValue('f'), 15);
    EXPECT_EQ(monitor::HexDigitValue('F'), 15);
    EXPECT_EQ(monitor::HexDigitValue('g'), -1);

    std::uint8_t byte = 0;
    EXPECT_EQ(monitor::HexPairToByte('a', '5', &byte), 0);
    EXPECT_EQ(byte, 0xA5);
    // -1 stands for the first digit and -2 for the second; with both bad the first is reported.
    // The output byte stays unchanged on failure.
    EXPECT_EQ(monitor::HexPairToByte('z', 'z', &byte), -1);
    EXPECT_EQ(monitor::HexPairToByte('1', 'z', &byte), -2);
    EXPECT_EQ(byte, 0xA5);
    EXPECT_EQ(monitor::HexPairToByte('1', '2'), 0);
}

TEST(TextUtilities, SprintfCatAndYesNo)
{
    std::string text = "Slot ";
    // The result counts the appended characters, not the whole text.
    EXPECT_EQ(monitor::SprintfCat(text, "%u: %s", 7u, "repeater"), 11);
    EXPECT_EQ(text, "Slot 7: repeater");
    std::string longText;
    EXPECT_EQ(monitor::SprintfCat(longText, "%s", std::string(5000, 'x').c_str()), 5000);
    EXPECT_EQ(longText.size(), 5000u);

    EXPECT_EQ(monitor::YesNoText(true), "Yes");
    monitor::SetTextTranslation([](const std::string& t) { return t == "No" ? std::string("Nein") : t; });
    EXPECT_EQ(monitor::YesNoText(false), "Nein");
    monitor::SetTextTranslation({});
}

TEST(TextUtilities, FormatConversionsMatch)
{
    // Widths and wording may differ, and %% takes no argument. Extra, missing or differently sized
    // conversions would make printf read the wrong arguments.
    EXPECT_TRUE(monitor::FormatConversionsMatch("%u Days %02u%%", "%u Tage %2u%%"));
    EXPECT_FALSE(monitor::FormatConversionsMatch("%u", "%s"));
    EXPECT_FALSE(monitor::FormatConversionsMatch("%u", "%u%n"));
    EXPECT_FALSE(monitor::FormatConversionsMatch("%u", "%*u"));
    EXPECT_FALSE(monitor::FormatConversionsMatch("%u %u", "%u"));
    EXPECT_FALSE(monitor::FormatConversionsMatch("%lu", "%u"));
}

} // namespace
