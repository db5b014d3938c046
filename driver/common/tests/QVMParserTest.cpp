/*
 * Runs QVMParser on the two placeholders with rules of their own, the dotted parameter path and
 * the hex dump. Parse returns 0 even when such a value is refused, so a refusal is seen only in
 * the missing result and the empty PathElements or HexDumpBytes. Callers therefore have to check
 * ResultCount before they use a result.
 */
#include "driver/common/QVMParser.h"

#include <gtest/gtest.h>

using quandrix::QVMParser;

namespace {

struct PathCase {
    std::string text;
    std::vector<std::string> elements; // empty: the path is refused
    // The captured text keeps inner blanks and a closing quote, which the split elements drop.
    std::string asWritten;
};

TEST(QVMParser, ParameterPaths)
{
    const std::string eleven = "a.b.c.d.e.f.g.h.i.j.k";
    const std::string ten = "a.b.c.d.e.f.g.h.i.j";
    // The limits are ten elements and 79 characters for a name. Blanks are dropped even inside a
    // name, so "Device Ser_Nr" becomes one element, "DeviceSer_Nr".
    const PathCase cases[] = {
        {"BusPrm.TSlot.Val", {"BusPrm", "TSlot", "Val"}, "BusPrm.TSlot.Val"},
        {"BusPrm . TSlot . Val", {"BusPrm", "TSlot", "Val"}, "BusPrm . TSlot . Val"},
        {"\"BusPrm.TSlot.Val\",5", {"BusPrm", "TSlot", "Val"}, "BusPrm.TSlot.Val\""},
        {"BusPrm.[2].Val", {"BusPrm", "[2]", "Val"}, "BusPrm.[2].Val"},
        {"Device Ser_Nr", {"DeviceSer_Nr"}, "Device Ser_Nr"},
        {ten, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, ten},
        {eleven, {}, ""},
        {"BusPrm.TSlot.", {}, ""},
        {".BusPrm", {}, ""},
        {"]x", {}, ""},
        {"", {}, ""},
        {std::string(79, 'n'), {std::string(79, 'n')}, std::string(79, 'n')},
        {std::string(80, 'n'), {}, ""},
    };
    for (const PathCase& c : cases) {
        QVMParser parser;
        ASSERT_EQ(parser.Parse(c.text, "<qvmprmname>"), 0) << c.text;
        EXPECT_EQ(parser.PathElements(), c.elements) << c.text;
        if (c.elements.empty()) {
            EXPECT_EQ(parser.ResultCount(), 0) << c.text;
        } else {
            ASSERT_EQ(parser.ResultCount(), 1) << c.text;
            EXPECT_EQ(parser.Result(0), c.asWritten);
        }
    }
}

TEST(QVMParser, MalformedPathStillLinesUpTheFollowingTokens)
{
    QVMParser parser;
    ASSERT_EQ(parser.Parse("SetPrm BusPrm.TSlot.,5", "SetPrm<WS><qvmprmname>[<WS>],[<WS>]<number>"), 0);
    // The path ends in a dot and yields no result, but it is still skipped in the text, so the
    // number moves up to index 0.
    EXPECT_EQ(parser.ResultCount(), 1);
    EXPECT_EQ(parser.Result(0), "5");
}

TEST(QVMParser, HexDumps)
{
    QVMParser parser;
    ASSERT_EQ(parser.Parse("0x0A0B", "<Hexdump>"), 0);
    ASSERT_EQ(parser.ResultCount(), 1);
    EXPECT_EQ(parser.Result(0), "0x0A0B");
    EXPECT_EQ(parser.HexDumpBytes(), (std::vector<std::uint8_t>{10, 11}));

    // Refused are odd digit counts, no digits, a missing prefix and a dump of 502 characters. The
    // parser is reused, so results of the previous call must be gone.
    const std::vector<std::string> bad_inputs = {"0xA", "0xABC", "0x", "0x;", "12", "0x" + std::string(500, 'f')};
    for (const std::string& bad : bad_inputs) {
        ASSERT_EQ(parser.Parse(bad, "<hexdump>"), 0) << bad;
        EXPECT_EQ(parser.ResultCount(), 0) << bad;
        EXPECT_TRUE(parser.HexDumpBytes().empty()) << bad;
    }

    // The prefix and 498 digits make 500 characters, which still pass and give 249 bytes.
    ASSERT_EQ(parser.Parse("0X" + std::string(498, 'e'), "<HEXDUMP>"), 0);
    EXPECT_EQ(parser.ResultCount(), 1);
    EXPECT_EQ(parser.HexDumpBytes(), std::vector<std::uint8_t>(249, 0xEE));
}

} // namespace
