/*
 * Tests the table that maps text keys to the texts of one language, filled from XML files, XML
 * strings or binary files. A load either replaces the table or, with its last argument true, adds
 * to it. The tests load a good source first and then a second one, so that both leftovers and
 * unwanted losses become visible. A refused load must keep texts and language, and the table
 * remembers its source so that it can skip a repeated load.
 */
#include "implementation/dtmbaselibrary/LanguageSupportImpl.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "tools/testsupport/TempDir.h"

#include "LanguageFileBuilder.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using dtmtest::LanguageFileBuilder;

namespace {

// Two languages; texts sit under elements of any name that carry a key. The last two locales have
// no key on their parent and must be ignored.
const char* const kLanguages = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <languages>
    <language lcid="1033" code="en"/>
    <language lcid="1031" code="de"/>
    <locale code="en">stray</locale>
  </languages>
  <texts>
    <text key="OK"><locale code="en">OK</locale><locale code="de">Gut</locale></text>
    <group>
      <label key="TITLE"><locale code="en">Bus parameters</locale><locale code="de">Busparameter</locale></label>
    </group>
    <text key="ONLY_EN"><locale code="en">English only</locale></text>
    <text key="OK"><locale code="en">Okay</locale></text>
    <text><locale code="en">no key</locale></text>
  </texts>
</root>
)";

_bstr_t pathText(const std::filesystem::path& path)
{
    return _bstr_t::fromUtf8(path.string());
}

// The exception the operation raised (not set when it raised none).
CBaseException raisedBy(const std::function<void()>& operation)
{
    // Only CBaseException is turned into a result; another exception type passes through and fails
    // the test. Callers use IsSet to tell a raised exception from the default one returned at the
    // end.
    try {
        operation();
    } catch (const CBaseException& raised) {
        return raised;
    }
    return CBaseException();
}

// The test framework builds a new fixture for each test, so no texts, remembered source or files
// carry over from one to the next.
class LanguageSupportImplTest : public testing::Test {
protected:
    testsupport::TempDir dir;
    CLanguageSupportImpl table;
};

} // namespace

TEST_F(LanguageSupportImplTest, MarksMissingKeys)
{
    table.SetText("KNOWN", "known");
    EXPECT_TRUE(table.HasText("KNOWN"));
    // Keys are compared with their case, so this spelling is a different key.
    EXPECT_FALSE(table.HasText("known"));
    EXPECT_EQ(table.GetText("KNOWN"), "known");
    // A missing key is answered with the marker followed by the key itself, which keeps the gap
    // visible in a user interface. With an empty marker the bare key remains.
    EXPECT_EQ(table.GetText("MISSING"), "##MISSING");
    table.SetMissingTextMarker("");
    EXPECT_EQ(table.GetText("MISSING"), "MISSING");
    EXPECT_EQ(table.GetErrorTextKey(526), "ERROR_TEXT_526");
}

TEST_F(LanguageSupportImplTest, ProcessTableIsTheLanguageTable)
{
    EXPECT_NE(dynamic_cast<CLanguageSupportImpl*>(&GetLanguageSupport()), nullptr);
    EXPECT_EQ(GetLanguageText("NOT_THERE"), "##NOT_THERE");
}

TEST_F(LanguageSupportImplTest, LoadsOneLanguageOfAnXmlFile)
{
    const auto file = dir.write("texts.xml", kLanguages);
    // The number selects a language element, and its code then selects the locale elements: 1033
    // leads to "en", 1031 to "de".
    table.SetLanguageFromFile(pathText(file), "1033", false);
    EXPECT_EQ(table.GetLanguage(), "1033");
    EXPECT_EQ(table.GetText("OK"), "Okay"); // the later element with the same key wins
    EXPECT_EQ(table.GetText("TITLE"), "Bus parameters");
    EXPECT_EQ(table.GetText("ONLY_EN"), "English only");
    // Locales whose parent has no key must be skipped, not stored under an empty key.
    EXPECT_FALSE(table.HasText(""));

    table.SetLanguageFromFile(pathText(file), "1031", false);
    EXPECT_EQ(table.GetLanguage(), "1031");
    EXPECT_EQ(table.GetText("OK"), "Gut");
    EXPECT_EQ(table.GetText("TITLE"), "Busparameter");
    // This key has no German text. Its English one must not survive the switch, so the key now
    // counts as missing.
    EXPECT_EQ(table.GetText("ONLY_EN"), "##ONLY_EN");
}

TEST_F(LanguageSupportImplTest, SameFileAndLanguageIsNotReadAgain)
{
    const auto file = dir.write("texts.xml", kLanguages);
    table.SetLanguageFromFile(pathText(file), "1033", false);
    // The file is made unreadable as XML, so the next load can succeed only by not opening it.
    dir.write("texts.xml", "not even XML");
    table.SetLanguageFromFile(pathText(file), "1033", false);
    EXPECT_EQ(table.GetText("TITLE"), "Bus parameters");
    // Another language reads the file again.
    EXPECT_EQ(raisedBy([&] { table.SetLanguageFromFile(pathText(file), "1031", false); }).GetErrorId(),
              FrameworkError::InvalidXmlFormat);
    // The failed switch to German must not have emptied the table or mixed languages in it.
    EXPECT_EQ(table.GetText("TITLE"), "Bus parameters");
}

TEST_F(LanguageSupportImplTest, RefusedLoadsLeaveTheTableAsItWas)
{
    const auto file = dir.write("texts.xml", kLanguages);
    // Lists the requested language but leaves its elements open, so the refusal comes from the
    // parser and not from the language lookup.
    const auto broken = dir.write("broken.xml", "<languages><language lcid='1033' code='en'>");
    table.SetLanguageFromFile(pathText(file), "1033", false);

    struct Case {
        const char* name;
        std::function<void()> load;
        std::uint16_t errorId;
        const char* method;
    };
    // The id containing quotes has to be treated as one plain value that matches no language; used
    // as part of a query, it could match every one. A missing file gives the same error as one
    // that does not parse, and the reported method is the one the caller used.
    const Case cases[] = {
        {"language not listed", [&] { table.SetLanguageFromFile(pathText(file), "1036", false); },
         FrameworkError::LanguageNotSupported, "CLanguageSupportImpl::SetLanguageFromFile"},
        {"language id that is no number", [&] { table.SetLanguageFromFile(pathText(file), "1031' or '1'='1", false); },
         FrameworkError::LanguageNotSupported, "CLanguageSupportImpl::SetLanguageFromFile"},
        {"file that does not parse", [&] { table.SetLanguageFromFile(pathText(broken), "1033", false); },
         FrameworkError::InvalidXmlFormat, "CLanguageSupportImpl::SetLanguageFromFile"},
        {"missing file", [&] { table.SetLanguageFromFile(pathText(dir / "none.xml"), "1033", false); },
         FrameworkError::InvalidXmlFormat, "CLanguageSupportImpl::SetLanguageFromFile"},
        {"text not listing the language", [&] { table.SetLanguageFromString(kLanguages, "9", false); },
         FrameworkError::LanguageNotSupported, "CLanguageSupportImpl::SetLanguageFromString"},
    };
    for (const Case& c : cases) {
        const CBaseException raised = raisedBy(c.load);
        // Asserted first, because the id and location of an exception that was not raised would
        // only give confusing follow-up failures.
        ASSERT_TRUE(raised.IsSet()) << c.name;
        EXPECT_EQ(raised.GetErrorId(), c.errorId) << c.name;
        EXPECT_NE(raised.GetLocation().toUtf8().find(c.method), std::string::npos) << c.name;
        EXPECT_EQ(table.GetText("TITLE"), "Bus parameters") << c.name;
        EXPECT_EQ(table.GetLanguage(), "1033") << c.name;
    }
    // The message carries the refused language id, so the caller can show which one was asked for.
    EXPECT_EQ(raisedBy([&] { table.SetLanguageFromFile(pathText(file), "1036", false); }).GetMessage(), "1036");
}

TEST_F(LanguageSupportImplTest, KeepExistingAddsAndOverrides)
{
    table.SetLanguageFromString(kLanguages, "1033", false);
    // With true as the last argument the German texts go on top of the English ones: OK is
    // overridden, NEW is added and ONLY_EN stays.
    table.SetLanguageFromString("<languages><language lcid='1031' code='de'/><t key='OK'><locale code='de'>Ja</locale>"
                                "</t><t key='NEW'><locale code='de'>Neu</locale></t></languages>",
                                "1031", true);
    EXPECT_EQ(table.GetText("OK"), "Ja");
    EXPECT_EQ(table.GetText("NEW"), "Neu");
    EXPECT_EQ(table.GetText("ONLY_EN"), "English only");

    // With false the table starts afresh, so NEW from the small string and ONLY_EN from English
    // both disappear.
    table.SetLanguageFromString(kLanguages, "1031", false);
    EXPECT_EQ(table.GetText("OK"), "Gut");
    EXPECT_FALSE(table.HasText("NEW"));
    EXPECT_FALSE(table.HasText("ONLY_EN"));
}

TEST_F(LanguageSupportImplTest, LoadsABinaryFileUpToItsCutEntry)
{
    // Cutting three bytes removes the two-byte terminator and half of the last unit of "lost".
    // That entry is incomplete and must be dropped, while the two before it are kept.
    const auto file = dir.write("de.lng", LanguageFileBuilder(1031)
                                              .entry(u"OK", u"Gut")
                                              .entry(u"TITLE", u"Busparameter \u00fc")
                                              .entry(u"CUT", u"lost")
                                              .cut(3)
                                              .text());
    // Put in beforehand to show that a replacing binary load removes texts that came from
    // elsewhere.
    table.SetText("OLD", "old");
    table.SetLanguageFromBinaryFile(pathText(file), false);
    // The binary loader takes no language argument; this number comes from the first four bytes of
    // the file.
    EXPECT_EQ(table.GetLanguage(), "1031");
    EXPECT_EQ(table.GetText("OK"), "Gut");
    EXPECT_EQ(table.GetText("TITLE").view(), u"Busparameter \u00fc");
    EXPECT_FALSE(table.HasText("CUT"));
    EXPECT_FALSE(table.HasText("OLD"));
}

TEST_F(LanguageSupportImplTest, BinaryFileWithALengthThatWouldWrapLoadsTheEntriesBeforeIt)
{
    // A length of 0x80000001 units is 0x100000002 bytes, which in 32 bits becomes 2, exactly the
    // size of the one unit that follows. A check done in 32 bits would accept the entry, so the
    // length has to be compared without wrapping.
    const auto file =
        dir.write("wrap.lng", LanguageFileBuilder(1033).entry(u"A", u"a").u32(0x80000001u).units(u"B").text());
    table.SetLanguageFromBinaryFile(pathText(file), true);
    EXPECT_EQ(table.GetText("A"), "a");
    EXPECT_EQ(table.GetLanguage(), "1033");
}

TEST_F(LanguageSupportImplTest, BinaryFileOfFourBytesCountsAsLoaded)
{
    const auto file = dir.write("empty.lng", LanguageFileBuilder(1031).text());
    // Fills the table first, so that the empty result after the next load is a change and not the
    // starting state.
    table.SetLanguageFromString(kLanguages, "1033", false);
    table.SetLanguageFromBinaryFile(pathText(file), false);
    // A file holding nothing but the id empties the table and leaves the language empty too; the
    // 1031 in it is not taken over.
    EXPECT_EQ(table.GetLanguage(), "");
    EXPECT_FALSE(table.HasText("OK"));
    // Loading the same file again returns at once, whatever it holds now.
    dir.write("empty.lng", LanguageFileBuilder(1031).entry(u"OK", u"Gut").text());
    table.SetLanguageFromBinaryFile(pathText(file), false);
    EXPECT_FALSE(table.HasText("OK"));
}

TEST_F(LanguageSupportImplTest, BinaryFileThatCannotBeReadChangesNothing)
{
    table.SetLanguageFromString(kLanguages, "1033", false);
    // A directory exists under its name but has no content to read, so it tests a different
    // failure from the missing path.
    std::filesystem::create_directory(dir / "folder.lng");
    for (const auto& path : {dir / "missing.lng", dir / "folder.lng"}) {
        const CBaseException raised = raisedBy([&] { table.SetLanguageFromBinaryFile(pathText(path), false); });
        ASSERT_TRUE(raised.IsSet()) << path;
        // These failures carry no message text, so the location is what identifies them.
        EXPECT_EQ(raised.GetMessage(), "") << path;
        EXPECT_NE(raised.GetLocation().toUtf8().find("CLanguageSupportImpl::SetLanguageFromBinaryFile"),
                  std::string::npos);
        EXPECT_EQ(table.GetText("OK"), "Okay") << path;
        EXPECT_EQ(table.GetLanguage(), "1033") << path;
    }
    // The failed path was not recorded as loaded: once the file exists, it loads.
    dir.write("missing.lng", LanguageFileBuilder(1031).entry(u"OK", u"Gut").text());
    // Had the failed attempt been remembered as the current source, this call would return at once
    // and OK would still be the English text.
    table.SetLanguageFromBinaryFile(pathText(dir / "missing.lng"), false);
    EXPECT_EQ(table.GetText("OK"), "Gut");
}

TEST_F(LanguageSupportImplTest, BinaryFileOfFourGibibytesIsRefusedUnread)
{
    table.SetLanguageFromString(kLanguages, "1033", false);
    const auto file = dir.write("huge.lng", "");
    // The size is 2 to the power of 32, one more than a 32-bit number can hold; cut to 32 bits it
    // would look like an empty file.
    std::filesystem::resize_file(file, 0x100000000ull); // sparse: nothing is written
    const CBaseException raised = raisedBy([&] { table.SetLanguageFromBinaryFile(pathText(file), false); });
    EXPECT_EQ(raised.GetErrorId(), FrameworkError::OutOfMemory);
    // The refusal has to come before the table is cleared, although the load was asked to replace
    // it.
    EXPECT_EQ(table.GetText("OK"), "Okay");
}

TEST_F(LanguageSupportImplTest, ClearForgetsTextsLanguageAndSource)
{
    const auto file = dir.write("texts.xml", kLanguages);
    table.SetLanguageFromFile(pathText(file), "1033", false);
    table.Clear();
    EXPECT_FALSE(table.HasText("OK"));
    EXPECT_EQ(table.GetLanguage(), "");
    // The same file and language as before. Clear must also forget the source, or this load would
    // be skipped as a repeat and the table would stay empty.
    table.SetLanguageFromFile(pathText(file), "1033", false);
    EXPECT_EQ(table.GetText("OK"), "Okay");
}
