/*
 * Exercises Translator from loading files to looking up texts. Tests write language files to a
 * temporary folder, add them one by one or as a folder, select a language and compare
 * translations, indexes and counters. A language has to be loaded and selected before a lookup can
 * return anything but its input. The final test goes through the installed translator and the
 * shared text hook instead of calling the object directly.
 */
#include "monitor/translator/Translator.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/translator/TranslatorFormat.h"
#include "monitor/translator/tests/LanguageFixture.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

using fixture::Encoding;

class TranslatorTest : public testing::Test {
protected:
    // Must be set before a file is added, as the files written here are scrambled unless a test
    // says otherwise.
    TranslatorTest() { translator.SetScrambledFiles(true); }

    // A scrambled UTF-16LE file with its signature, the monitor's usual form.
    int add(const std::string& name, const std::string& text, Encoding encoding = Encoding::Utf16LE)
    {
        // Passes on the result of AddLanguageFile: the number of languages in the header, or a
        // negative code. The index depth of 4 counts only if this is the translator's first file.
        return translator.AddLanguageFile(fixture::WriteLanguageFile(dir / name, text, encoding, true, true), 4);
    }

    testsupport::TempDir dir;
    Translator translator;
};

TEST_F(TranslatorTest, ScrambledFilesOfEveryEncodingLoadFromTheFolder)
{
    fixture::WriteLanguageFile(dir / "lang.de.dat", "Key\tDeutsch\nSize\tGröße\n", Encoding::Utf16LE, true, true);
    fixture::WriteLanguageFile(dir / "lang.fr.dat", "Key\tFrançais\nSize\tTaille\n", Encoding::Utf16BE, false, true);
    fixture::WriteLanguageFile(dir / "LANG.ES.DAT", "Key\tEspañol\nSize\tTamaño\n", Encoding::EightBit, false, true);
    fixture::WriteLanguageFile(dir / "lang.it.dat", "Key\tItaliano\nSize\tDimensione\n", Encoding::Utf8Signature, true, true);
    // This file matches the pattern but cannot be read, and the next one is readable but does not
    // match. Neither adds a language nor stops the others from loading.
    fixture::WriteLanguageFile(dir / "lang.broken.dat", "no line feed", Encoding::Utf16LE, true, true);
    fixture::WriteLanguageFile(dir / "other.dat", "Key\tSvenska\nSize\tStorlek\n", Encoding::Utf16LE, true, true);

    EXPECT_EQ(translator.AddLanguageFolder(dir.path(), translation::kLanguageFilePattern), 4);
    ASSERT_EQ(translator.LanguageCount(), 4);
    // Spanish comes first because the upper-case name LANG.ES.DAT sorts before the lower-case
    // ones; the pattern itself ignores case.
    const std::pair<const char*, const char*> expected[] = {
        {"Español", "Tamaño"}, {"Deutsch", "Größe"}, {"Français", "Taille"}, {"Italiano", "Dimensione"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(translator.LanguageName(i), expected[i].first);
        EXPECT_EQ(translator.SelectLanguage(i), i);
        EXPECT_EQ(translator.TranslateText("Size"), expected[i].second);
    }
    EXPECT_EQ(translator.LanguageName(4), std::nullopt);
    EXPECT_EQ(translator.LanguageName(-1), std::nullopt);
}

TEST_F(TranslatorTest, FolderWithoutLanguageFiles)
{
    // A folder with no matching file and a missing folder both give -1. Once a file matches but
    // yields no language, the result is 0, and the state stays ready.
    EXPECT_EQ(translator.AddLanguageFolder(dir.path(), translation::kLanguageFilePattern), -1);
    EXPECT_EQ(translator.AddLanguageFolder(dir / "missing", translation::kLanguageFilePattern), -1);
    fixture::WriteLanguageFile(dir / "lang.x.dat", "Key only\nSize\n", Encoding::Utf16LE, true, true);
    EXPECT_EQ(translator.AddLanguageFolder(dir.path(), translation::kLanguageFilePattern), 0);
    EXPECT_EQ(translator.State(), translation::kStateReady);
}

TEST_F(TranslatorTest, AddLanguageFileResults)
{
    // The file does not exist, but the call still fixes the index depth for good: the 4 passed by
    // later calls is ignored, as the last line confirms.
    EXPECT_EQ(translator.AddLanguageFile(dir / "lang.none.dat", -3), 0);
    EXPECT_EQ(translator.IndexDepth(), 0);  // fixed by the first call, a negative depth as 0
    EXPECT_EQ(add("a.dat", "Key only\nSize\tGröße\n"), langfile::kHeaderWithoutTab);
    // UTF-32 is an encoding the reader refuses. AddLanguageFile then reports 0, the same as for a
    // missing file, and not the reader's own negative code.
    std::vector<std::uint8_t> utf32 = {0xFF, 0xFE, 0, 0, 'K', 0, 0, 0, '\t', 0, 0, 0, 'D', 0, 0, 0, '\n', 0, 0, 0};
    for (std::size_t i = 0; i < utf32.size(); ++i)
        utf32[i] ^= static_cast<std::uint8_t>(i + langfile::kScrambleKey);
    fixture::WriteBytes(dir / "b.dat", utf32);
    EXPECT_EQ(translator.AddLanguageFile(dir / "b.dat", 4), 0);
    EXPECT_EQ(translator.State(), translation::kStateReady);
    // A header without any further lines is enough to count as loaded.
    EXPECT_EQ(add("c.dat", "Key\tDeutsch\tFrançais\n"), 2);
    EXPECT_EQ(translator.State(), translation::kStateLoaded);
    EXPECT_EQ(translator.IndexDepth(), 0);
}

TEST_F(TranslatorTest, LanguagesAreReusedByExactNameAcrossFilesAndLaterFilesOverride)
{
    ASSERT_EQ(add("1.dat", "Key\tDeutsch\tFrançais\nYes\tJa\tOui\nNo\tNein\tNon\n"), 2);
    // Returns 3 for the columns of this header, although only two languages are new. "Français"
    // goes to the existing index 1, while "deutsch" differs in case from "Deutsch" and gets an
    // index of its own.
    ASSERT_EQ(add("2.dat", "Key\tFrançais\tEspañol\tdeutsch\nYes\tOui!\tSí\tJawohl\nNo\t\tNo\n"), 3);
    ASSERT_EQ(translator.LanguageCount(), 4);
    EXPECT_EQ(translator.LanguageName(1), "Français");
    EXPECT_EQ(translator.LanguageName(2), "Español");
    EXPECT_EQ(translator.LanguageName(3), "deutsch");
    // Loading compares names exactly, but this search ignores case, so both index 0 and index 3
    // would fit and the lower one is taken.
    EXPECT_EQ(translator.LanguageIndex("DEUTSCH"), 0);     // the first of equal names

    translator.SelectLanguageByName("français");
    EXPECT_EQ(translator.CurrentLanguageName(), "Français");
    EXPECT_EQ(translator.TranslateText("Yes"), "Oui!");
    EXPECT_EQ(translator.TranslateText("No"), "Non");  // an empty text does not override
    translator.SelectLanguage(0);
    // "Jawohl" went to "deutsch" at index 3 and leaves the text of index 0 untouched.
    EXPECT_EQ(translator.TranslateText("Yes"), "Ja");
}

TEST_F(TranslatorTest, EmptySlotStopsWhereAMissingSlotFallsBackToTheAcceleratorFreeKey)
{
    // What matters is whether a key has a slot for the language, even an empty one. The "&Cancel"
    // line has no tab and gets empty slots for both languages; the "&Save" line ends after its
    // German column and gets no French slot.
    ASSERT_EQ(add("1.dat",
                  "Key\tDeutsch\tFrançais\n"
                  "&File\t\tFichier\n"   // no German text for "&File" itself
                  "File\tDatei\tFichier2\n"
                  "Open\tÖffnen\tOuvrir\n"
                  "&Cancel\n"            // no tab: empty texts in both languages
                  "Cancel\tAbbrechen\tAnnuler\n"
                  "&Save\tSpeichern\n"   // a slot for German only
                  "Sa&ve\tSichern\tEnregistrer\n"),
              2);
    // A key without a slot is tried again with its first '&' left out. "&Open" becomes "Open" and
    // is found; "O&p&en" becomes "Op&en", which is no key, so the text comes back unchanged.
    struct Case {
        const char* language;
        const char* text;
        const char* result;
    } cases[] = {
        {"Deutsch", "&File", "&File"},            // an empty slot is final
        {"Français", "&File", "Fichier"},
        {"Deutsch", "&Open", "Öffnen"},           // unknown key: one '&' removed
        {"Deutsch", "O&p&en", "O&p&en"},          // only one '&' is removed
        {"Deutsch", "&Cancel", "&Cancel"},
        {"Français", "&Cancel", "&Cancel"},
        {"Deutsch", "&Save", "Speichern"},
        {"Français", "&Save", "&Save"},           // no French slot: "Save" is unknown, "Sa&ve" ...
        {"Français", "&Sa&ve", "Enregistrer"},    // ... but "Sa&ve" is found by leaving out the first '&'
        {"Deutsch", "file", "file"},              // keys are compared exactly
        {"Deutsch", "", ""},
    };
    for (const auto& c : cases) {
        translator.SelectLanguageByName(c.language);
        EXPECT_EQ(translator.TranslateText(c.text), c.result) << c.language << " " << c.text;
    }
    // A null pointer is treated like an empty text. The cast gives it the pointer type the call is
    // meant to test.
    EXPECT_EQ(translator.TranslateText(static_cast<const char*>(nullptr)), "");
}

TEST_F(TranslatorTest, DroppedTranslationsAndEscapes)
{
    // The first three pairs break the structure check: another specifier, a lost leading blank and
    // swapped tags. Such a translation is dropped while loading the rest of the file goes on, and
    // the lookup returns the key.
    ASSERT_EQ(add("1.dat",
                  "Key\tDeutsch\n"
                  "%d files\t%i Dateien\n"
                  " OK\tOK\n"
                  "<cred>Error<f/bold>\t<f/bold>Fehler<cred>\n"
                  "<cred>Warning<f/bold>\t<cred>Warnung<f/bold>\n"
                  "Line one\\nLine \\\"two\\\"\tZeile eins\\nZeile \\\"zwei\\\"\n"),
              1);
    translator.SelectLanguage(0);
    EXPECT_EQ(translator.TranslateText("%d files"), "%d files");
    EXPECT_EQ(translator.TranslateText(" OK"), " OK");
    EXPECT_EQ(translator.TranslateText("<cred>Error<f/bold>"), "<cred>Error<f/bold>");
    EXPECT_EQ(translator.TranslateText("<cred>Warning<f/bold>"), "<cred>Warnung<f/bold>");
    // The file stores the line break and quotes as escapes, yet the lookup uses the real
    // characters. Keys are therefore decoded as well as translations.
    EXPECT_EQ(translator.TranslateText("Line one\nLine \"two\""), "Zeile eins\nZeile \"zwei\"");
}

TEST_F(TranslatorTest, SelectionRules)
{
    EXPECT_EQ(translator.SelectLanguage(0), -1);  // nothing loaded
    EXPECT_EQ(translator.CurrentLanguage(), -1);
    ASSERT_EQ(add("1.dat", "Key\tDeutsch\tFrançais\nYes\tJa\tOui\n"), 2);
    EXPECT_EQ(translator.TranslateText("Yes"), "Yes");  // no language selected yet
    // The order matters: each refused index follows a valid one, which shows that a failed
    // selection clears the current language instead of keeping it.
    const std::pair<int, int> cases[] = {{1, 1}, {2, -1}, {0, 0}, {-1, -1}};
    for (const auto& [index, result] : cases) {
        EXPECT_EQ(translator.SelectLanguage(index), result) << index;
        EXPECT_EQ(translator.CurrentLanguage(), result);
    }
    EXPECT_EQ(translator.CurrentLanguageName(), std::nullopt);
    EXPECT_EQ(translator.SelectLanguageByName("DEUTSCH"), 0);
    EXPECT_EQ(translator.SelectLanguageByName("Klingon"), -1);
    // The unknown name has cleared the language that the line for "DEUTSCH" selected.
    EXPECT_EQ(translator.CurrentLanguage(), -1);
}

TEST_F(TranslatorTest, LongTextsAreWholeExceptInTheSetterForm)
{
    std::string longText;
    // Each character takes two bytes, so the text is 24000 bytes long. The limit of 10239 counts
    // characters, which makes the cut text 20478 bytes; a limit in bytes would fail here.
    for (int i = 0; i < 12000; ++i)
        longText += "ä";
    ASSERT_EQ(add("1.dat", "Key\tDeutsch\nLong\t" + longText + "\n"), 1);
    translator.SelectLanguage(0);
    EXPECT_EQ(translator.TranslateText("Long"), longText);
    EXPECT_EQ(translator.TranslateToBuffer("Long"), longText.substr(0, 2 * translation::kMaxPropertyCharacters));
    EXPECT_EQ(translator.TranslateToBuffer("Short"), "Short");
}

TEST_F(TranslatorTest, LookupCounters)
{
    translator.TranslateText("Before any file");
    translator.TranslateText("");
    translator.TranslateToBuffer("x");
    // Three calls were made but the empty text is not counted. A lookup counts even with no file
    // loaded, and TranslateToBuffer adds one, not two.
    EXPECT_EQ(translator.LookupCount(), 2);
    EXPECT_EQ(translator.TakeRecentLookups(), 2);
    translator.TranslateText("y");
    EXPECT_EQ(translator.TakeRecentLookups(), 1);
    // Taking the recent count sets it back to zero, while the total above and below keeps growing.
    EXPECT_EQ(translator.TakeRecentLookups(), 0);
    EXPECT_EQ(translator.LookupCount(), 3);
}

TEST_F(TranslatorTest, InstalledTranslatorServesTheSharedTextHookUntilItEnds)
{
    {
        // Lives in an inner block so that its destructor runs before the last two checks.
        // Destroying it also uninstalls it, after which the hook returns its input and no dangling
        // pointer remains.
        Translator installed;
        installed.SetScrambledFiles(true);
        installed.AddLanguageFile(fixture::WriteLanguageFile(dir / "1.dat", "Key\tDeutsch\nYes\tJa\n", Encoding::Utf16LE, true, true), 4);
        installed.SelectLanguage(0);
        InstallTranslator(&installed);
        EXPECT_EQ(InstalledTranslator(), &installed);
        EXPECT_EQ(TranslateUiText("Yes"), "Ja");
    }
    EXPECT_EQ(InstalledTranslator(), nullptr);
    EXPECT_EQ(TranslateUiText("Yes"), "Yes");
}

} // namespace
} // namespace monitor
