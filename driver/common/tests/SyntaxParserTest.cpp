/*
 * Checks the pattern language of SyntaxParser and its static helpers. Most cases are rows of one
 * table, each giving a pattern, a text and the expected results, and a shared test body runs each
 * row on a parser of its own so that rows cannot influence each other. The separate tests below
 * cover what a single row cannot show: how patterns are split into tokens, where the size limits
 * lie, what state survives between calls on one parser, and how text becomes a number.
 */
#include "driver/common/SyntaxParser.h"

#include <gtest/gtest.h>

#include <optional>

using quandrix::SyntaxParser;

namespace {

// One row of the table. Results{} and std::nullopt are different expectations: the first demands a
// match that yields no values, the second demands that Parse returns -1.
struct ParseCase {
    const char* name;
    const char* pattern;
    std::string text;
    std::optional<std::vector<std::string>> results; // none: no match
};

// GoogleTest prints the row with this operator when a test fails. It has to stay in the namespace
// of ParseCase, where argument-dependent lookup finds it; without it the row would appear as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const ParseCase& c)
{
    return os << "pattern '" << c.pattern << "' text '" << c.text << "'";
}

using Results = std::vector<std::string>;

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, MatchesOrFails)
{
    const ParseCase& c = GetParam();
    SyntaxParser parser;
    // Parse takes the text first and the pattern second, the reverse of their order in ParseCase.
    const int rc = parser.Parse(c.text, c.pattern);
    // A row that expects failure checks the return code only; whatever results the parser still
    // holds are left open.
    if (!c.results) {
        EXPECT_EQ(rc, -1);
        return;
    }
    // ASSERT leaves the test here, so a failed match is not followed by a misleading comparison of
    // results.
    ASSERT_EQ(rc, 0);
    Results got;
    // Collecting the values first lets one comparison check their number, order and text.
    for (int i = 0; i < parser.ResultCount(); ++i)
        got.push_back(parser.Result(i));
    EXPECT_EQ(got, *c.results);
}

// Shared by the ReadReq rows. The first number may reach 65535 and the other three 255, so
// "1,2,3,300" fails at its last number and "65536,2,3,4" at its first.
const char* const ReadReq = "C2ReadReq<WS><Unsigned16>,<Unsigned8>,<Unsigned8>,<Unsigned8>";

// A match may end before the text does: "trailing" is accepted, and only a pattern ending in
// <lineend> refuses leftovers such as "12 x". Results are text, not numbers. Several leading zeros
// shrink to one, so "007" gives "07", and the ten-digit limit of <Decimal> counts what follows
// them: "00012345678901" still has eleven digits and fails. In hexadecimal, "0X" is returned as
// "0x" while the case of the digits stays. The row's name becomes part of the test name, so it
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ParseTable,
    testing::Values(
        ParseCase{"ReadReqFourNumbers", ReadReq, "C2ReadReq 1,2,3,4", Results{"1", "2", "3", "4"}},
        ParseCase{"ReadReqHexFirstNumber", ReadReq, "C2ReadReq 0x10,2,3,4", Results{"0x10", "2", "3", "4"}},
        ParseCase{"ReadReqTabAndTrailingText", ReadReq, "C2ReadReq\t 65535,255,0,0 trailing", Results{"65535", "255", "0", "0"}},
        ParseCase{"ReadReqByteTooLarge", ReadReq, "C2ReadReq 1,2,3,300", std::nullopt},
        ParseCase{"ReadReqWordTooLarge", ReadReq, "C2ReadReq 65536,2,3,4", std::nullopt},
        ParseCase{"ReadReqWithoutBlank", ReadReq, "C2ReadReq1,2,3,4", std::nullopt},
        ParseCase{"ReadReqInLowerCase", ReadReq, "c2readreq 1,2,3,4", std::nullopt},
        ParseCase{"DecimalLeadingZeros", "<Decimal>", "007", Results{"07"}},
        ParseCase{"DecimalTenDigits", "<Decimal>", "1234567890", Results{"1234567890"}},
        ParseCase{"DecimalElevenDigits", "<Decimal>", "12345678901", std::nullopt},
        ParseCase{"DecimalZerosBeforeTenDigits", "<Decimal>", "0000000123456789", Results{"0123456789"}},
        ParseCase{"DecimalZerosBeforeElevenDigits", "<Decimal>", "00012345678901", std::nullopt},
        ParseCase{"DecimalLetter", "<Decimal>", "x1", std::nullopt},
        ParseCase{"HexadecimalLeadingZeros", "<Hexadecimal>", "0x0000ff", Results{"0x0ff"}},
        ParseCase{"HexadecimalUpperCasePrefix", "<Hexadecimal>", "0XdeadBEEF", Results{"0xdeadBEEF"}},
        ParseCase{"HexadecimalNineDigits", "<Hexadecimal>", "0x123456789", std::nullopt},
        ParseCase{"HexadecimalNoDigitsBeforeComma", "<Hexadecimal>", "0x,", Results{"0x"}},
        ParseCase{"HexadecimalNoDigitsAtEnd", "<Hexadecimal>", "0x", std::nullopt},
        ParseCase{"NumberHexadecimal", "<Number>", "0x1F", Results{"0x1F"}},
        ParseCase{"NumberDecimal", "<Number>", "31", Results{"31"}},
        ParseCase{"NumberZero", "<Number>", "0", Results{"0"}},
        ParseCase{"Unsigned8Largest", "<Unsigned8>", "0xFF", Results{"0xFF"}},
        ParseCase{"Unsigned8TooLarge", "<Unsigned8>", "0x100", std::nullopt},
        ParseCase{"Signed8Smallest", "<Signed8>", "-128", Results{"-128"}},
        ParseCase{"Signed8TooSmall", "<Signed8>", "-129", std::nullopt},
        ParseCase{"Signed8NegativeHexadecimal", "<Signed8>", "-0x10", Results{"-0x10"}},
        ParseCase{"Signed16Smallest", "<Signed16>", "-32768", Results{"-32768"}},
        ParseCase{"Signed16TooLarge", "<Signed16>", "32768", std::nullopt},
        ParseCase{"Unsigned32Largest", "<Unsigned32>", "4294967295", Results{"4294967295"}},
        ParseCase{"Unsigned32TooLarge", "<Unsigned32>", "4294967296", std::nullopt},
        ParseCase{"Signed32Smallest", "<Signed32>", "-2147483648", Results{"-2147483648"}},
        ParseCase{"Signed32TooLarge", "<Signed32>", "2147483648", std::nullopt},
        ParseCase{"QuotedStringEmpty", "<QuotedString>", "\"\"", Results{""}},
        ParseCase{"QuotedStringWithBlankAndComma", "<QuotedString>", "\"a b,c\"rest", Results{"a b,c"}},
        ParseCase{"QuotedStringUnclosed", "<QuotedString>", "\"abc", std::nullopt},
        ParseCase{"OptionalBlanksAbsent", "a[<WS>]b", "ab", Results{}},
        ParseCase{"OptionalBlanksPresent", "a[<WS>]b", "a \t b", Results{}},
        ParseCase{"BlanksMissing", "<WS>x", "x", std::nullopt},
        ParseCase{"OctetStringWithBlanks", "<OctetString>", "1, 2 ,3", Results{"1", "2", "3"}},
        ParseCase{"OctetStringStopsAtLargeValue", "<OctetString>", "1,2,300", Results{"1", "2"}},
        ParseCase{"LiteralIgnoresCase", "<'abc'>x", "ABcx", Results{}},
        ParseCase{"Brackets", "<bracketopen><Decimal><bracketclose>", "[5]", Results{"5"}},
        ParseCase{"AlternativeGiven", "x[<Hexadecimal>|<Decimal>]y", "x12y", Results{"12"}},
        ParseCase{"AlternativeAbsent", "x[<Hexadecimal>|<Decimal>]y", "xy", Results{}},
        ParseCase{"UnknownToken", "<Foo>", "anything", std::nullopt},
        ParseCase{"BlanksOnly", "<WS>", "  ", Results{}},
        // The configuration tool's input checks.
        ParseCase{"LineEndAfterBlanks", "[<WS>]<lineend>", " \t\r\n", Results{}},
        ParseCase{"TextBeforeLineEnd", "[<WS>]<lineend>", " x", std::nullopt},
        ParseCase{"PortWithBlanks", "[<WS>]<Unsigned16>[<WS>]<lineend>", " 0x10 ", Results{"0x10"}},
        ParseCase{"PortWithLeadingZeros", "[<WS>]<Unsigned16>[<WS>]<lineend>", "000038890", Results{"038890"}},
        ParseCase{"PortFollowedByText", "[<WS>]<Unsigned16>[<WS>]<lineend>", "12 x", std::nullopt},
        ParseCase{"PortTooLarge", "[<WS>]<Unsigned16>[<WS>]<lineend>", "70000", std::nullopt},
        // The GSD converter's line patterns.
        ParseCase{"GsdModelName", "Model_Name[<WS>]=[<WS>]<QuotedString>", "Model_Name = \"PA Sensor\" ;c", Results{"PA Sensor"}},
        ParseCase{"GsdIdentNumber", "Ident_Number[<WS>]=[<WS>]<Unsigned16>", "Ident_Number=0x0A2B", Results{"0x0A2B"}},
        ParseCase{"GsdBaudRateSupported", "31.25_supp[<WS>]=[<WS>]1", "31.25_supp = 1", Results{}},
        ParseCase{"GsdBaudRateNotSupported", "31.25_supp[<WS>]=[<WS>]1", "31.25_supp = 0", std::nullopt}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// SplitPattern only cuts the pattern into tokens and checks its brackets. It does not look token
// names up, which is why <qvmprmname> passes here, while Parse refuses the unknown <Foo> in the
// table above.
TEST(SyntaxParser, SplitPatternRejectsMalformedPatterns)
{
    std::vector<std::string> tokens;
    // The refused forms are an empty pattern, a '|' outside square brackets, a closing bracket
    // without its opening one, and a group that is never closed.
    for (const char* bad : {"", "|a", "a|b", "a>b", "a]", "[a", "[<WS>", "<>>"})
        EXPECT_EQ(SyntaxParser::SplitPattern(bad, tokens), -1) << bad;

    // Square brackets do not nest. The first ']' closes the group, giving "[a[b]", and the second
    // is left over as a token of its own.
    ASSERT_EQ(SyntaxParser::SplitPattern("[a[b]]", tokens), 0);
    EXPECT_EQ(tokens, (std::vector<std::string>{"[a[b]", "]"}));
    ASSERT_EQ(SyntaxParser::SplitPattern("SetPrm<WS><qvmprmname>[<WS>],[<WS>]<number>", tokens), 0);
    // An optional group stays one token with its brackets, and plain text between tokens becomes a
    // token too. The vector still held the previous split, so the comparison also shows that old
    // tokens are replaced.
    EXPECT_EQ(tokens, (std::vector<std::string>{"SetPrm", "<WS>", "<qvmprmname>", "[<WS>]", ",", "[<WS>]",
                                                "<number>"}));
    // Inside single quotes brackets are plain characters.
    ASSERT_EQ(SyntaxParser::SplitPattern("<'a>b'>", tokens), 0);
    EXPECT_EQ(tokens, (std::vector<std::string>{"<'a>b'>"}));
}

// Two separate limits are tested on both sides: 100 tokens in a pattern, and 199 characters in one
// token. The pattern of 100 tokens is 400 characters long and passes, so the second limit does not
// apply to the pattern as a whole.
TEST(SyntaxParser, PatternSizeLimitsAreRefused)
{
    std::vector<std::string> tokens;
    std::string hundred, hundredOne;
    for (int i = 0; i < 100; ++i)
        hundred += "<WS>";
    // The plain "x" counts as token 101.
    hundredOne = hundred + "x";
    EXPECT_EQ(SyntaxParser::SplitPattern(hundred, tokens), 0);
    EXPECT_EQ(SyntaxParser::SplitPattern(hundredOne, tokens), -1);
    EXPECT_EQ(SyntaxParser::SplitPattern(std::string(199, 'a'), tokens), 0);
    EXPECT_EQ(SyntaxParser::SplitPattern(std::string(200, 'a'), tokens), -1);
}

TEST(SyntaxParser, LongValuesFailTheirTokenInsteadOfBeingCut)
{
    SyntaxParser parser;
    EXPECT_EQ(parser.Parse("\"" + std::string(499, 'q') + "\"", "<QuotedString>"), 0);
    // A size of 499 shows that the quotes are not part of the value and that nothing was cut off.
    EXPECT_EQ(parser.Result(0).size(), 499u);
    EXPECT_EQ(parser.Parse("\"" + std::string(500, 'q') + "\"", "<QuotedString>"), -1);
}

TEST(SyntaxParser, ResultTableIsBounded)
{
    // Builds a list of n ones separated by commas; bytes(3) gives "1,1,1".
    auto bytes = [](int n) {
        std::string s = "1";
        for (int i = 1; i < n; ++i)
            s += ",1";
        return s;
    };
    SyntaxParser parser;
    EXPECT_EQ(parser.Parse(bytes(298), "<OctetString>"), 0);
    EXPECT_EQ(parser.ResultCount(), 298);
    // Too many values fail the whole match. This differs from a value out of range, where
    // <OctetString> stops early and still matches, as "1,2,300" does in the table.
    EXPECT_EQ(parser.Parse(bytes(400), "<OctetString>"), -1);
    // The exact count after the failure is left open; it only has to stay below 300.
    EXPECT_LT(parser.ResultCount(), 300);
}

TEST(SyntaxParser, MatchWithoutResetKeepsEarlierResultsAndRestoresOnFailure)
{
    SyntaxParser parser;
    ASSERT_EQ(parser.Parse("7", "<Decimal>"), 0);
    std::size_t position = 0;
    // The last argument, false, keeps the results already stored. The first <Decimal> takes "8"
    // before "x" fails the second, so the "8" has to be removed again and the position put back to
    // 0.
    EXPECT_EQ(parser.Match("8,x", "<Decimal>,<Decimal>", position, false), -1);
    EXPECT_EQ(parser.ResultCount(), 1);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(parser.Match("8,9;", "<Decimal>,<Decimal>", position, false), 0);
    // The position now points at the ';', the first character not matched.
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(parser.ResultCount(), 3);
    EXPECT_EQ(parser.Result(2), "9");
    // The results are "7", "8" and "9", so index 3 is past the end and yields an empty string.
    EXPECT_EQ(parser.Result(3), "");
}

TEST(SyntaxParser, FixedDataTypeArrayUsesTheElementTypeSetAfterAReset)
{
    SyntaxParser parser;
    parser.ClearResults();
    // Set after ClearResults, and used through Match without a reset, because a reset in between
    // would leave the array without an element type.
    parser.SetElementType("<Signed8>");
    std::size_t position = 0;
    ASSERT_EQ(parser.Match("-1, 2 ,0x7F;", "<FixedDataTypeArray>", position, false), 0);
    EXPECT_EQ(parser.ResultCount(), 3);
    // The third element is stored as "0x7F"; ResultNumber converts it to 127, the largest
    // <Signed8>.
    EXPECT_EQ(parser.ResultNumber(2), 127);

    // Parse resets, which empties the element type; a self-referring element type just fails.
    EXPECT_EQ(parser.Parse("1,2", "<FixedDataTypeArray>"), -1);
    parser.SetElementType("<FixedDataTypeArray>");
    // The successful Match above moved the position forward, and "1,2" has to be read from its
    // start.
    position = 0;
    EXPECT_EQ(parser.Match("1,2", "<FixedDataTypeArray>", position, false), -1);
}

TEST(SyntaxParser, TextToNumber)
{
    // Conversion stops at the first character that does not fit, so "12abc" gives 12. Decimal text
    // may have a fraction or an exponent: "1.9" is cut to 1 and "2e3" gives 2000. Numbers too
    // large end at the highest signed 64-bit value. Text without a number gives 0, so a caller
    // cannot tell it from a real zero.
    const std::pair<const char*, long long> cases[] = {
        {"", 0},         {"-0x10", -16},  {"12abc", 12},   {"0xZ1", 0},  {"0x", 0},     {"0XfF", 255},
        {"1x5", 0},      {"1.9", 1},      {"-7", -7},      {"2e3", 2000}, {"abc", 0},   {"0xFFFFFFFF", 4294967295LL},
        {"nan", 0},      {"1e400", 9223372036854775807LL}, {"0x10000000000000000", 9223372036854775807LL},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(SyntaxParser::TextToNumber(text), value) << text;
}

TEST(SyntaxParser, Helpers)
{
    EXPECT_EQ(SyntaxParser::HexDigitValue('a'), 10);
    EXPECT_EQ(SyntaxParser::HexDigitValue('F'), 15);
    EXPECT_EQ(SyntaxParser::HexDigitValue('g'), -1);
    // The first and last bars count; the middle one stands between single quotes.
    EXPECT_EQ(SyntaxParser::CountUnquoted("a|'|'|b", '|', '\''), 2);
}

} // namespace
