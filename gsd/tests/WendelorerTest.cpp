// The conversion of a PA GSD into a DP GSD: a whole device description against its expected result
// byte for byte, the refusals, the first-line rule, the device identifier and the file handling.
#include "gsd/GsdTexts.h"
#include "gsd/Wendelorer.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

using wendelor::Wendelorer;

namespace {

using Lines = std::vector<std::string>;

// Each test loads a description into a Wendelorer, converts it in place and then checks the return
// value, the held lines and the messages. A successful ReadGsdText or ReadGsdFile replaces what is
// held, so a load comes before each conversion, and Lines, GsdText or WriteGsdFile show the
// outcome. The fixture gives each test its own converter and gathers what the message sink
// reports. Within a test the converter is reused and keeps the identifier of an earlier text,
// which makes the order of steps matter.
const std::filesystem::path kData = GSD_TEST_DATA;

// The last line gets a CRLF too. The expected lists hold no empty line at the end, so the reader
// has to take that final CRLF as closing a line and not as starting another one.
std::string Join(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The lines every conversion of a PA file puts in after the baud-rate position.
Lines DpBaudRateLines()
{
    return {"9.6_supp=1;Added",       "19.2_supp=1;Added",      "45.45_supp=1;Added",     "93.75_supp=1;Added",
            "187.5_supp=1;Added",     "500_supp=1;Added",       "1.5M_supp=1;Added",      "3M_supp=1;Added",
            "6M_supp=1;Added",        "12M_supp=1;Added",       "MaxTsdr_9.6=60;Added",   "MaxTsdr_19.2=60;Added",
            "MaxTsdr_45.45=250;Added", "MaxTsdr_93.75=60;Added", "MaxTsdr_187.5=60;Added", "MaxTsdr_500=100;Added",
            "MaxTsdr_1.5M=150;Added", "MaxTsdr_3M=250;Added",   "MaxTsdr_6M=450;Added",   "MaxTsdr_12M=800;Added"};
}

class WendelorerTest : public testing::Test {
protected:
    // The sink joins caption and text, which is why the expected messages begin with "Error: ". It
    // copies both views, since the strings behind them need not outlive the call.
    WendelorerTest()
    {
        converter.SetMessageSink([this](std::string_view caption, std::string_view text) {
            messages.push_back(std::string(caption) + ": " + std::string(text));
        });
    }

    testsupport::TempDir dir;
    Wendelorer converter;
    std::vector<std::string> messages;
};

TEST_F(WendelorerTest, PaDescriptionBecomesTheExpectedDpDescription)
{
    ASSERT_EQ(converter.ReadGsdFile(kData / "pa_pressure.gsd"), 0);
    ASSERT_EQ(converter.ConvertGsd(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(converter.IdentNumber(), 0x4D2);
    EXPECT_EQ(Wendelorer::OutputFileName(converter.IdentNumber()), "ZEV_04D2.GSD");

    const auto output = dir / "ZEV_04D2.GSD";
    ASSERT_EQ(converter.WriteGsdFile(output), 0);
    EXPECT_EQ(testsupport::readFile(output), testsupport::readFile(kData / "pa_pressure_dp.gsd"));
}

TEST_F(WendelorerTest, FilesThatAreNoPaDescriptionsAreRefusedUnchanged)
{
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string notPa = std::string("Error: ") + wendelor::kNotPaGsd;
    const std::string converted = std::string("Error: ") + wendelor::kAlreadyConverted;
    // The last two texts hold an active PA line, so only the marker can refuse them. In the first
    // of them the search has to go on past the line with the value 0 to find it. In the other the
    // marker stands second and names V0.2, so neither its place nor its version has to match a
    // fresh conversion.
    const std::vector<Case> cases = {
        {"#Profibus_DP\r\n31.25_supp = 0\r\n9.6_supp = 1\r\n", notPa},
        {"#Profibus_DP\r\n 31.25_supp = 1\r\n", notPa},   // the keyword must start the line
        {"#Profibus_DP\r\n31.25_SUPP = 1\r\n", notPa},    // keywords are compared with their case
        {"#Profibus_DP\r\n;31.25_supp = 1\r\n", notPa},
        {"#Profibus_DP\r\n", notPa},
        {"", notPa},
        {";GSD has been converted with GSD converter V0.3\r\n31.25_supp = 0;Added\r\n31.25_supp=1\r\n", converted},
        {"31.25_supp = 1\r\n;GSD has been converted with GSD converter V0.2\r\n", converted},
    };
    for (const Case& c : cases) {
        // The check below compares the whole list, so a message left from the case before would
        // fail it.
        messages.clear();
        ASSERT_EQ(converter.ReadGsdText(c.text), 0);
        const Lines before = converter.Lines();
        EXPECT_EQ(converter.ConvertGsd(), -1) << c.text;
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(converter.Lines(), before) << c.text;
    }

    // A converted file is refused when read back: its PA line is commented out, so the first check
    // already stops it, unless that line stood first in the file and was kept.
    ASSERT_EQ(converter.ReadGsdFile(kData / "pa_pressure_dp.gsd"), 0);
    messages.clear();
    EXPECT_EQ(converter.ConvertGsd(), -1);
    EXPECT_EQ(messages, std::vector<std::string>{notPa});

    ASSERT_EQ(converter.ReadGsdText("31.25_supp = 1\r\n"), 0);
    ASSERT_EQ(converter.ConvertGsd(), 0);
    ASSERT_EQ(converter.ReadGsdText(converter.GsdText()), 0);
    messages.clear();
    EXPECT_EQ(converter.ConvertGsd(), -1);
    EXPECT_EQ(messages, std::vector<std::string>{converted});
}

TEST_F(WendelorerTest, PaBaudRateIsRecognisedAsAPrefix)
{
    // What follows the 1 does not matter, so a comment or even a further digit still matches.
    // Blanks and tabs around the equals sign may vary.
    for (const char* line : {"31.25_supp=1", "31.25_supp\t=  1 ; comment", "31.25_supp = 10"}) {
        ASSERT_EQ(converter.ReadGsdText(std::string("#Profibus_DP\r\n") + line + "\r\n"), 0);
        EXPECT_EQ(converter.ConvertGsd(), 0) << line;
        // Index 2, because the marker is at 0 and #Profibus_DP at 1. The old line keeps its exact
        // spelling inside the comment.
        EXPECT_EQ(converter.Lines().at(2), std::string(";") + line + "  ;Adapted");
    }
}

// The name becomes part of the test name, so it has to be unique and made of letters, digits and
// underscores. Input lines carry no line ends, as Join adds them; output is the complete list,
// marker included.
struct ConversionCase {
    const char* name;
    Lines input;
    Lines output;
};

class SmallConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(SmallConversionTest, GivesTheExpectedLines)
{
    Wendelorer converter;
    ASSERT_EQ(converter.ReadGsdText(Join(GetParam().input)), 0);
    ASSERT_EQ(converter.ConvertGsd(), 0);
    EXPECT_EQ(converter.Lines(), GetParam().output);
}

Lines Concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const char* const kMarker = ";GSD has been converted with GSD converter V0.3";

// The inserted rates follow "31.25_supp = 0;Added" except in ModelNameOnFirstLine, where they
// stand before it. The line that is kept is the first one of the input, although the marker ends
// up above it. In CompactKeywords the commented-out lines keep their compact spelling while the
// replacements are written with blanks. The lambda at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmallConversionTest,
    testing::Values(
        // A keyword on the first line keeps its line, and its replacement still follows it.
        ConversionCase{"KeywordsOnFirstLine",
                       {"31.25_supp = 1"},
                       Concat({kMarker, "31.25_supp = 1", "31.25_supp = 0;Added"}, DpBaudRateLines())},
        ConversionCase{"ModelNameOnFirstLine",
                       {"Model_Name = \"Valve\"", "31.25_supp=1", "End"},
                       Concat(Concat({kMarker, "Model_Name = \"Valve\"", "Model_Name = \"ZEV Valve\";Added",
                                      ";31.25_supp=1  ;Adapted"},
                                     DpBaudRateLines()),
                              {"31.25_supp = 0;Added", "End"})},
        // Without its end line an interface block stays as it is; the first end line closes the
        // first block even when it stands above it.
        ConversionCase{"InterfaceBlockWithoutEnd",
                       {"#Profibus_DP", "31.25_supp = 1", "Physical_Interface = 1", "Transmission_Delay = 0"},
                       Concat(Concat({kMarker, "#Profibus_DP", ";31.25_supp = 1  ;Adapted", "31.25_supp = 0;Added"},
                                     DpBaudRateLines()),
                              {"Physical_Interface = 1", "Transmission_Delay = 0"})},
        ConversionCase{"EndLineAboveTheBlock",
                       {"#Profibus_DP", "End_Physical_Interface", "31.25_supp = 1", "Physical_Interface = 0"},
                       Concat(Concat({kMarker, "#Profibus_DP", "End_Physical_Interface", ";31.25_supp = 1  ;Adapted",
                                      "31.25_supp = 0;Added"},
                                     DpBaudRateLines()),
                              {"Physical_Interface = 0"})},
        // Keywords written without blanks, and lines after the last one the converter knows.
        ConversionCase{"CompactKeywords",
                       {"#Profibus_DP", "31.25_supp=1", "Freeze_Mode_supp=1", "Revision=\"2\"", "Ident_Number=77",
                        "Module=\"x\" 0x10"},
                       Concat(Concat({kMarker, "#Profibus_DP", ";31.25_supp=1  ;Adapted", "31.25_supp = 0;Added"},
                                     DpBaudRateLines()),
                              {";Freeze_Mode_supp=1  ;Adapted", "Freeze_Mode_supp = 0;Added", ";Revision=\"2\"  ;Adapted",
                               "Revision = \"ZEV 2\";Added", "Ident_Number=77", "Module=\"x\" 0x10"})}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// One converter runs through all steps and starts with 0. The last loop relies on the 0xAB1 set
// just before it, so the steps cannot be reordered.
TEST_F(WendelorerTest, IdentNumberNamesTheOutputAndCarriesOverToFilesWithoutOne)
{
    EXPECT_EQ(converter.IdentNumber(), 0);
    EXPECT_EQ(Wendelorer::OutputFileName(converter.IdentNumber()), "ZEV_0000.GSD");
    EXPECT_EQ(Wendelorer::OutputFileName(0x12), "ZEV_0012.GSD");
    EXPECT_EQ(Wendelorer::OutputFileName(0xFFFF), "ZEV_FFFF.GSD");

    // Without a prefix the number is decimal: 1234 = 4 * 256 + 13 * 16 + 2 = 0x4D2.
    ASSERT_EQ(converter.ReadGsdText("31.25_supp = 1\r\nIdent_Number = 1234\r\n"), 0);
    ASSERT_EQ(converter.ConvertGsd(), 0);
    EXPECT_EQ(converter.IdentNumber(), 0x4D2);

    ASSERT_EQ(converter.ReadGsdText("31.25_supp = 1\r\nIdent_Number = 0x0Ab1\r\n"), 0);
    ASSERT_EQ(converter.ConvertGsd(), 0);
    EXPECT_EQ(converter.IdentNumber(), 0xAB1);

    // No identifier, or one that is no 16-bit number: the previous one stays.
    for (const char* text : {"31.25_supp = 1\r\n", "31.25_supp = 1\r\nIdent_Number = 0x10000\r\n"}) {
        ASSERT_EQ(converter.ReadGsdText(text), 0);
        // 0x10000 is one more than 16 bits hold, yet the conversion succeeds; only the identifier
        // is left alone.
        ASSERT_EQ(converter.ConvertGsd(), 0);
        EXPECT_EQ(converter.IdentNumber(), 0xAB1) << text;
    }
}

TEST_F(WendelorerTest, LineOperationsRefuseIndexesOutsideTheLines)
{
    ASSERT_EQ(converter.ReadGsdText("a\r\nb\r\n"), 0);
    EXPECT_EQ(converter.InsertLine(-1, "x", 0), -1);
    // With two lines the last index is 1, and InsertAfter does not widen the range. Appending
    // means inserting after index 1, as below.
    EXPECT_EQ(converter.InsertLine(2, "x", Wendelorer::InsertAfter), -1);
    EXPECT_EQ(converter.CommentOutLine(-1), -1);
    EXPECT_EQ(converter.CommentOutLine(2), -1);
    // This returns 0 although the first line stays as it is: "a" is still uncommented in the list
    // below.
    EXPECT_EQ(converter.CommentOutLine(0), 0);
    EXPECT_EQ(converter.CommentOutLine(1), 0);
    // The list is now "a", ";b  ;Adapted". Inserting after 1 puts "c;Added" at index 2; inserting
    // at 0 without InsertAfter puts "d" before "a" and moves the rest down.
    EXPECT_EQ(converter.InsertLine(1, "c", Wendelorer::InsertAfter | Wendelorer::AppendAdded), 0);
    EXPECT_EQ(converter.InsertLine(0, "d", 0), 0);
    EXPECT_EQ(converter.Lines(), (Lines{"d", "a", ";b  ;Adapted", "c;Added"}));
    EXPECT_EQ(converter.CommentOutFirst("z"), -1);
    // The result is the index of the changed line, or -1 when nothing matches. The earlier
    // ";Added" stays inside the new comment.
    EXPECT_EQ(converter.CommentOutFirst("c"), 3);
    EXPECT_EQ(converter.Lines().back(), ";c;Added  ;Adapted");
}

TEST_F(WendelorerTest, FilesThatCannotBeReadLeaveTheHeldLines)
{
    ASSERT_EQ(converter.ReadGsdText("31.25_supp = 1\r\n"), 0);
    const Lines held = converter.Lines();

    // An input that cannot be opened ends quietly.
    EXPECT_EQ(converter.ReadGsdFile(dir / "missing.gsd"), -1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(converter.Lines(), held);

    // Lines beyond the limits are refused with a message, never cut.
    const auto longLine = dir.write("long.gsd", "#Profibus_DP\r\n" + std::string(999, 'x') + "\r\n31.25_supp = 1\r\n");
    EXPECT_EQ(converter.ReadGsdFile(longLine), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"Error: Line 2 of the GSD file is longer than 998 characters. "
                                                 "The file is not read"});
    EXPECT_EQ(converter.Lines(), held);

    std::string many;
    // One line over the limit. The lines end in a bare LF, which has to count as a line end too.
    for (int i = 0; i < 100001; ++i)
        many += "31.25_supp = 1\n";
    messages.clear();
    EXPECT_EQ(converter.ReadGsdFile(dir.write("many.gsd", many)), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"Error: The GSD file has more than 100000 lines. The file is not read"});
    EXPECT_EQ(converter.Lines(), held);

    // 998 characters is still a whole line.
    const std::string longest = "Vendor_Name = \"" + std::string(998 - 16, 'v') + "\"";
    // 15 characters stand before the filling and one quote after it: 15 + 982 + 1 = 998.
    ASSERT_EQ(longest.size(), 998u);
    ASSERT_EQ(converter.ReadGsdFile(dir.write("longest.gsd", longest + "\r\n31.25_supp = 1")), 0);
    EXPECT_EQ(converter.Lines(), (Lines{longest, "31.25_supp = 1"}));
}

TEST_F(WendelorerTest, OutputThatCannotBeWrittenFails)
{
    ASSERT_EQ(converter.ReadGsdText("31.25_supp = 1\r\n"), 0);
    // Writing needs no conversion first. A missing parent folder is an error and is not created,
    // and a folder cannot be the target.
    EXPECT_EQ(converter.WriteGsdFile(dir / "no such folder" / "out.gsd"), -1);
    EXPECT_EQ(converter.WriteGsdFile(dir.path()), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "no such folder"));
}

} // namespace
