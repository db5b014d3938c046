// Cutting GSD bytes into lines: line ends of every kind, a last line without a line end, and the
// limits, also when a file arrives in pieces that split a line or its CR LF.
#include "gsd/GsdLineReader.h"

#include <gtest/gtest.h>

#include <optional>

using wendelor::GsdLineReader;

namespace {

using Lines = std::vector<std::string>;

// Feeds the bytes in pieces of `pieceSize` (0: all at once); the lines, or nothing when refused.
std::optional<Lines> Read(std::string_view bytes, std::size_t pieceSize, std::size_t maxLength = 998,
                          std::size_t maxCount = 100000, std::string* refusal = nullptr)
{
    GsdLineReader reader(maxLength, maxCount);
    bool ok = true;
    if (pieceSize == 0)
        ok = reader.Feed(bytes);
    for (std::size_t at = 0; pieceSize != 0 && ok && at < bytes.size(); at += pieceSize)
        ok = reader.Feed(bytes.substr(at, pieceSize));
    ok = ok && reader.Finish();
    if (refusal != nullptr)
        *refusal = reader.RefusalText();
    if (!ok)
        return std::nullopt;
    return reader.TakeLines();
}

struct SplitCase {
    const char* name;
    std::string bytes;
    std::optional<Lines> lines;
};

class LineSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitTest, SameLinesWhateverThePieces)
{
    const SplitCase& c = GetParam();
    // Limits of 5 characters and 3 lines keep the boundary cases short.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}})
        EXPECT_EQ(Read(c.bytes, piece, 5, 3), c.lines) << "pieces of " << piece;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplitTest,
    testing::Values(SplitCase{"Empty", "", Lines{}},
                    SplitCase{"MixedLineEndsLastLineWithoutEnd", "a\r\nb\nc", Lines{"a", "b", "c"}},
                    SplitCase{"OneLineWithCrLf", "a\r\n", Lines{"a"}},
                    SplitCase{"EmptyLastLine", "a\n\n", Lines{"a", ""}},
                    SplitCase{"OnlyALineEnd", "\r\n", Lines{""}},
                    // Only the CR of a CR LF belongs to the line end.
                    SplitCase{"LoneCarriageReturnsStayInTheLine", "a\rb\r\nc\r", Lines{"a\rb", "c\r"}},
                    SplitCase{"LongestLineWithLineEnd", "12345\r\n", Lines{"12345"}},
                    SplitCase{"LongestLineWithoutLineEnd", "12345", Lines{"12345"}},
                    SplitCase{"LineTooLongWithLineEnd", "123456\r\n", std::nullopt},
                    SplitCase{"LineTooLongWithoutLineEnd", "123456", std::nullopt},
                    SplitCase{"LongestLineWithItsCarriageReturnTooLong", "12345\r\r\n", std::nullopt},
                    SplitCase{"MostLines", "a\nb\nc\n", Lines{"a", "b", "c"}},
                    SplitCase{"OneLineTooManyWithoutLineEnd", "a\nb\nc\nd", std::nullopt},
                    SplitCase{"OneLineTooManyEmpty", "a\nb\nc\n\n", std::nullopt}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(GsdLineReaderTest, RefusalNamesTheLimitAndTheLine)
{
    std::string refusal;
    const std::string tooLong = "a\r\nb\r\n" + std::string(999, 'x') + "\r\nc\r\n";
    EXPECT_EQ(Read(tooLong, 4096, 998, 100000, &refusal), std::nullopt);
    EXPECT_EQ(refusal, "Line 3 of the GSD file is longer than 998 characters. The file is not read");

    const std::string longest(998, 'x');
    std::string longestLine = longest;
    longestLine.append("\r\n");
    EXPECT_EQ(Read(longestLine, 0, 998, 100000, &refusal), Lines{longest});
    EXPECT_EQ(refusal, "");

    std::string manyLines;
    for (int i = 0; i < 100000; ++i)
        manyLines += "L\r\n";
    EXPECT_EQ(Read(manyLines, 65536, 998, 100000, &refusal)->size(), 100000u);
    EXPECT_EQ(Read(manyLines + "L", 65536, 998, 100000, &refusal), std::nullopt);
    EXPECT_EQ(refusal, "The GSD file has more than 100000 lines. The file is not read");
}

TEST(GsdLineReaderTest, EndlessLineIsRefusedWithoutTakingItIn)
{
    GsdLineReader reader(998, 100000);
    const std::string piece(65536, 'x');
    EXPECT_FALSE(reader.Feed(piece));
    // Further pieces are ignored once the file is refused.
    EXPECT_FALSE(reader.Feed("\r\n"));
    EXPECT_FALSE(reader.Finish());
    EXPECT_TRUE(reader.TakeLines().empty());
}

} // namespace
