/*
 * Checks that a language file's bytes become the same table of UTF-8 columns whatever their
 * encoding and scrambling. The tests get their bytes from fixture::EncodeLanguageFile or from
 * hand-written lists, pass them to ReadLanguageFile or, through a temporary folder, to
 * LoadLanguageFile, and compare the result code, detected encoding and lines. The last test is
 * disabled by default and writes seed files instead of checking anything about the reader.
 */
#include "monitor/translator/LanguageFile.h"

#include "monitor/translator/TranslatorFormat.h"
#include "monitor/translator/tests/LanguageFixture.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace monitor {
namespace {

using fixture::Encoding;
using namespace std::string_view_literals;
using Lines = std::vector<std::vector<std::string>>;

// The euro sign separates encodings that the umlauts alone would not: it is byte 0x80 in
// Windows-1252 but has no Latin-1 byte, and as UTF-16 unit 0x20AC neither of its bytes is zero.
const char* const kText = "Key\tDeutsch\tFran\u00e7ais\n"
                          "Size\tGr\u00f6\u00dfe\tTaille\n"
                          "Price in \u20ac\tPreis in \u20ac\tPrix en \u20ac\n";
const Lines kLines = {
    {"Key", "Deutsch", "Français"},
    {"Size", "Größe", "Taille"},
    {"Price in €", "Preis in €", "Prix en €"},
};

TEST(LanguageFile, EveryEncodingScrambledOrPlainGivesTheSameLines)
{
    // The signature flag has no effect on EightBit. UTF-8 without its signature is reported as
    // EightBit but must still yield kLines, so its multi-byte characters may not come out as pairs
    // of Windows-1252 characters.
    struct Case {
        Encoding encoding;
        bool signature;
        LanguageFileEncoding detected;
    } cases[] = {
        {Encoding::Utf16LE, true, LanguageFileEncoding::Utf16LittleEndian},
        {Encoding::Utf16LE, false, LanguageFileEncoding::Utf16LittleEndian},
        {Encoding::Utf16BE, true, LanguageFileEncoding::Utf16BigEndian},
        {Encoding::Utf16BE, false, LanguageFileEncoding::Utf16BigEndian},
        {Encoding::Utf8Signature, true, LanguageFileEncoding::Utf8},
        {Encoding::Utf8Signature, false, LanguageFileEncoding::EightBit},  // UTF-8 without its signature
        {Encoding::EightBit, false, LanguageFileEncoding::EightBit},       // Windows-1252
    };
    for (const auto& c : cases) {
        for (const bool scrambled : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(c.encoding) << " signature " << c.signature << " scrambled " << scrambled);
            const auto bytes = fixture::EncodeLanguageFile(kText, c.encoding, c.signature, scrambled);
            const LanguageFile file = ReadLanguageFile(bytes, scrambled);
            EXPECT_EQ(file.result, langfile::kReadOk);
            EXPECT_EQ(file.encoding, c.detected);
            EXPECT_EQ(file.lines, kLines);
        }
    }
}

TEST(LanguageFile, LinesEndAtLineFeedTextsAtCarriageReturnAndTheTailIsIgnored)
{
    // The sv suffix keeps the embedded zero character, where a plain C string would end. That zero
    // ends the column's text, so the fourth line gives "v3" without "tail", while its two leading
    // tabs still produce two empty columns.
    const auto bytes = fixture::EncodeLanguageFile("H\tDe\r\nk1\tv1\rrest\tx\nk2\n\t\tv3\x00tail\nno line feed"sv,
                                                   Encoding::Utf16LE, true, false);
    const LanguageFile file = ReadLanguageFile(bytes, false);
    ASSERT_EQ(file.result, langfile::kReadOk);
    const Lines expected = {{"H", "De"}, {"k1", "v1"}, {"k2"}, {"", "", "v3"}};
    EXPECT_EQ(file.lines, expected);
}

TEST(LanguageFile, RefusedFiles)
{
    // The bytes are listed unscrambled. UTF-32 LE starts with the same FF FE as UTF-16 LE, so the
    // zeros after it must decide. Two cases are three bytes long but differ in result: the UTF-8
    // signature settles the encoding, leaving only the line feed to be missed.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> plain;
        int result;
    } cases[] = {
        {"empty", {}, langfile::kReadEmpty},
        {"UTF-32 LE", {0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, '\n', 0, 0, 0}, langfile::kReadUnknownEncoding},
        {"UTF-32 BE", {0, 0, 0xFE, 0xFF, 0, 0, 0, 'a', 0, 0, 0, '\n'}, langfile::kReadUnknownEncoding},
        {"three bytes", {'a', '\t', '\n'}, langfile::kReadUnknownEncoding},
        {"zeros in no pattern", {'a', 0, 0, 'b', '\n', 0}, langfile::kReadUnknownEncoding},
        {"no line feed", {'K', 'e', 'y', '\t', 'D', 'e'}, langfile::kReadNoLineFeed},
        {"signature only", {0xEF, 0xBB, 0xBF}, langfile::kReadNoLineFeed},
    };
    for (const auto& c : cases) {
        for (const bool scrambled : {true, false}) {
            auto stored = c.plain;
            // The index counts from the first stored byte, signature included: FF FE at the start
            // becomes 0xFF ^ 0xA7 = 0x58 and 0xFE ^ 0xA8 = 0x56.
            if (scrambled)
                for (std::size_t i = 0; i < stored.size(); ++i)
                    stored[i] ^= static_cast<std::uint8_t>(i + langfile::kScrambleKey);
            EXPECT_EQ(ReadLanguageFile(stored, scrambled).result, c.result) << c.name << " scrambled " << scrambled;
        }
    }
}

TEST(LanguageFile, MissingFileOrFolderReadsAsEmpty)
{
    testsupport::TempDir dir;
    EXPECT_EQ(LoadLanguageFile(dir / "lang.none.dat", true).result, langfile::kReadEmpty);
    EXPECT_EQ(LoadLanguageFile(dir.path(), true).result, langfile::kReadEmpty);
    // A readable file in the same folder shows that the two empty results above come from the
    // paths and not from the folder.
    fixture::WriteLanguageFile(dir / "lang.x.dat", kText, Encoding::Utf16LE, true, true);
    EXPECT_EQ(LoadLanguageFile(dir / "lang.x.dat", true).lines, kLines);
}

} // namespace
} // namespace monitor

namespace monitor {
namespace {

// Writes the seed corpus of language_file_fuzz into $LANGUAGE_FILE_CORPUS (run on demand with
// --gtest_also_run_disabled_tests).
TEST(LanguageFileCorpus, DISABLED_WriteFuzzSeeds)
{
    const char* out = std::getenv("LANGUAGE_FILE_CORPUS");
    // Stops here when the variable is unset, because a path cannot be built from a null pointer
    // below. The folder itself must exist, or WriteBytes throws.
    ASSERT_NE(out, nullptr);
    // A doubled backslash puts a two-character escape into the file, while a single \n ends a
    // line. The text thus brings a tag, two specifiers, a leading blank and the unknown escape \q
    // to the checks.
    const std::string escapes = "Key\tDeutsch\n<cred>%d of %s\\n\t<cred>%d von %s\\n\n &File\t &Datei\\q\n";
    const struct {
        const char* name;
        const char* text;
        Encoding encoding;
        bool signature;
        bool scrambled;
    } seeds[] = {
        {"utf16le-scrambled", kText, Encoding::Utf16LE, true, true},
        {"utf16be-plain", kText, Encoding::Utf16BE, false, false},
        {"utf8-signature-scrambled", kText, Encoding::Utf8Signature, true, true},
        {"cp1252-scrambled", kText, Encoding::EightBit, false, true},
        {"checks-and-escapes", escapes.c_str(), Encoding::Utf16LE, true, false},
    };
    for (const auto& s : seeds)
        fixture::WriteLanguageFile(std::filesystem::path(out) / s.name, s.text, s.encoding, s.signature, s.scrambled);
}

} // namespace
} // namespace monitor
