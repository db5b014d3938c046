#pragma once
// The "lang.*.dat" language files and the fixed names, limits and codes of the translator.
//
// A language file is a text file in one of four encodings (UTF-8 with its signature, UTF-16 of either
// byte order with or without a signature, or 8-bit), stored with every byte i (counted from the file's
// first byte, signature included) XOR-ed with the low eight bits of i + kScrambleKey. Each line ends at
// a line feed (text after the last one is ignored; a carriage return ends a line's text early) and is
// cut into columns at tabs. Line 0 is the header: its columns 1..n name the languages. In every other
// line column 0 is the English source text (the key) and column j its translation into language j.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace monitor::langfile {

inline constexpr std::uint8_t kScrambleKey = 0xA7;

// The signature is looked for in this many bytes at the start of the file.
inline constexpr std::size_t kSignatureProbeBytes = 10;

inline constexpr char16_t kLineFeed = u'\n';
inline constexpr char16_t kCarriageReturn = u'\r';
inline constexpr char16_t kTab = u'\t';

// Results of reading a file's bytes into lines.
inline constexpr int kReadOk = 0;
inline constexpr int kReadEmpty = -1;             // missing, unreadable or empty file
inline constexpr int kReadUnknownEncoding = -2;   // also a file too short to tell
inline constexpr int kReadNoLineFeed = -4;

// Result of Translator::AddLanguageFile for a header line without a tab.
inline constexpr int kHeaderWithoutTab = -4;

// The markup tags of the monitor's rich texts; a translation must keep them in the key's order.
inline constexpr std::array<std::string_view, 31> kMarkupTags = {
    "<fbold>", "<f/bold>", "<funderline>", "<f/underline>", "<fitalic>", "<f/italic>",
    "<cprmerror>", "<ccfgerror>", "<caqua>", "<cblack>", "<cblue>", "<ccream>", "<ccyan>",
    "<cdkgray>", "<cfuchsia>", "<cgray>", "<cgreen>", "<clime>", "<cltgray>", "<cmaroon>",
    "<cmedgray>", "<cmoneygreen>", "<cnavy>", "<colive>", "<cpurple>", "<cred>", "<csilver>",
    "<cskyblue>", "<cteal>", "<cwhite>", "<cyellow>",
};

// A printf specifier runs from its '%' up to and including the first of these characters.
inline constexpr std::string_view kSpecifierEnds = "diufFeEgGxXoscpn";

} // namespace monitor::langfile

namespace monitor::translation {

// The language database's fixed node names.
inline constexpr const char* kDatabaseRootName = "Translation database";
inline constexpr const char* kTranslationsName = "Translations";
inline constexpr const char* kLanguagesName = "Languages";

inline constexpr int kStateReady = 1;        // no language file loaded yet
inline constexpr int kStateLoaded = 2;       // at least one language file read
inline constexpr int kNoLanguage = -1;

// The monitor adds the files of its program folder with this pattern and index depth.
inline constexpr const char* kLanguageFilePattern = "lang.*.dat";
inline constexpr int kFolderIndexDepth = 4;

// A property set by TranslateForm holds at most this many characters.
inline constexpr std::size_t kMaxPropertyCharacters = 10239;

// Results of TranslateForm.
inline constexpr int kFormTranslated = 0;
inline constexpr int kFormNoDatabase = -1;
inline constexpr int kFormNoLanguageFile = -2;
inline constexpr int kFormNull = -3;
inline constexpr int kFormTranslatedBefore = -4;
inline constexpr int kFormNotAForm = -5;

// Component tags: a component whose tag has all the bits of kTagKeepTexts set keeps its texts; one whose
// tag is exactly kTagFitWidth is resized to its translated caption.
inline constexpr std::int32_t kTagKeepTexts = 0x70000002;
inline constexpr std::int32_t kTagFitWidth = 0x70000001;

// Width margins added to a fitted caption, in pixels.
inline constexpr int kFitMarginLabel = 2;
inline constexpr int kFitMarginButton = 16;
inline constexpr int kFitMarginCheck = 18;

} // namespace monitor::translation
