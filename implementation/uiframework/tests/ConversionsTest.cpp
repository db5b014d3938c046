/*
 * Checks conversions from text to numbers and booleans, then trimming, splitting, XML attribute
 * access, the module folder and registry strings. A failed conversion throws, and failure() turns
 * the exception into its message, so a test compares it with a message constant. The XML test
 * reads, writes and reads again on one document, so its last checks depend on the writes before
 * them. The registry test likewise stores its values before it reads them.
 */
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/TextHelpers.h"
#include "implementation/uiframework/core/XmlHelpers.h"

#include "platform/win32/RegistryKey.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <optional>

using namespace uiframework;

namespace {

// The message of the conversion's failure, or nothing when it succeeded.
std::optional<std::string> failure(const std::function<void()>& convert)
{
    // The message is copied because what() points into the exception, which ends with the handler.
    // An exception not derived from std::exception passes through and fails the test.
    try {
        convert();
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

struct IntCase {
    std::u16string text;
    int64_t value;      // when no error
    const char* error;  // nullptr: converts
};

} // namespace

TEST(ConversionsTest, Int64Table)
{
    // White space on both sides is accepted, and nothing but white space counts as empty.
    // 9223372036854775808 is one above INT64_MAX and is reported as a format error, not as out of
    // range.
    const IntCase cases[] = {
        {u" \t5\r\n", 5, nullptr},
        {u"-0", 0, nullptr},
        {u"+5", 5, nullptr},
        {u"-9223372036854775808", INT64_MIN, nullptr},
        {u"9223372036854775808", 0, kInputFormatNotValid},
        {u"", 0, kInputIsEmpty},
        {u"   ", 0, kInputIsEmpty},
        {u"-", 0, kInputFormatNotValid},
        {u"12a", 0, kInputFormatNotValid},
        {u"1 2", 0, kInputFormatNotValid},
        {u"0x10", 0, kInputFormatNotValid},
    };
    for (const auto& c : cases) {
        int64_t got = 0;
        const auto error = failure([&] { got = CConversions::to_int64(c.text); });
        if (c.error == nullptr) {
            // The streamed message is evaluated only when the expectation fails, that is when
            // there is an error to dereference.
            EXPECT_FALSE(error) << *error;
            EXPECT_EQ(got, c.value);
        } else {
            // Must be an ASSERT: the next line dereferences the optional. A failure here ends the
            // test, so the remaining rows are not run.
            ASSERT_TRUE(error);
            EXPECT_EQ(*error, c.error);
        }
    }
}

TEST(ConversionsTest, Uint64RefusesSignsAndOverflowAsFormat)
{
    EXPECT_EQ(CConversions::to_uint64(u" 18446744073709551615 "), UINT64_MAX);
    EXPECT_EQ(failure([] { CConversions::to_uint64(u"18446744073709551616"); }), kInputFormatNotValid);
    // Parsers such as strtoull accept a minus sign and wrap -1 to the maximum, so the sign has to
    // be refused, also behind leading spaces.
    EXPECT_EQ(failure([] { CConversions::to_uint64(u"-1"); }), kInputFormatNotValid);
    EXPECT_EQ(failure([] { CConversions::to_uint64(u"  -1"); }), kInputFormatNotValid);
    EXPECT_EQ(failure([] { CConversions::to_uint64(u""); }), kInputIsEmpty);
}

TEST(ConversionsTest, ThirtyTwoBitTable)
{
    // Unlike to_int64, to_long refuses a trailing space and reports overflow as out of range:
    // 2147483648 is one above the 32-bit maximum.
    EXPECT_EQ(CConversions::to_long(u" -12"), -12);
    EXPECT_EQ(failure([] { CConversions::to_long(u"2147483648"); }), kValueOutOfRange);
    EXPECT_EQ(failure([] { CConversions::to_long(u"12 "); }), kInputFormatNotValid);
    EXPECT_EQ(failure([] { CConversions::to_long(u""); }), kInputIsEmpty);
    // Base 0 lets the prefix decide: 0x1F is 16 + 15 = 31, and 017 is octal, 8 + 7 = 15.
    EXPECT_EQ(CConversions::to_unsigned_long(u"0x1F", 0), 31u);
    EXPECT_EQ(CConversions::to_unsigned_long(u"017", 0), 15u);
    EXPECT_EQ(CConversions::to_unsigned_long(u"ff", 16), 255u);
    EXPECT_EQ(CConversions::to_unsigned_long(u"4294967295"), 4294967295u);
    EXPECT_EQ(failure([] { CConversions::to_unsigned_long(u"4294967296"); }), kValueOutOfRange);
    EXPECT_EQ(failure([] { CConversions::to_unsigned_long(u"-1"); }), kInputFormatNotValid);
    EXPECT_EQ(failure([] { CConversions::to_unsigned_long(u" -1"); }), kInputFormatNotValid);
    EXPECT_EQ(CConversions::to_unsigned_char(u"255"), 255);
    EXPECT_EQ(failure([] { CConversions::to_unsigned_char(u"256"); }), kValueOutOfRange);
}

TEST(ConversionsTest, DoubleBoolAndLenient)
{
    EXPECT_DOUBLE_EQ(CConversions::to_double(u" 1.5e2"), 150.0);
    // The largest double is about 1.8e308, so 1e400 overflows. A comma is no decimal separator.
    EXPECT_EQ(failure([] { CConversions::to_double(u"1e400"); }), kValueOutOfRange);
    EXPECT_EQ(failure([] { CConversions::to_double(u"1,5"); }), kInputFormatNotValid);
    EXPECT_EQ(failure([] { CConversions::to_double(u""); }), kInputIsEmpty);

    EXPECT_TRUE(CConversions::to_bool(u"1"));
    EXPECT_TRUE(CConversions::to_bool(u"true"));
    // Empty text is false here, where the numeric conversions throw kInputIsEmpty. The words are
    // case-sensitive.
    EXPECT_FALSE(CConversions::to_bool(u""));
    EXPECT_FALSE(CConversions::to_bool(u"false"));
    EXPECT_EQ(failure([] { CConversions::to_bool(u"TRUE"); }), kInputFormatNotValid);

    // The lenient parser returns a number for bad input too: -1 wraps to 2^32 - 1, parsing stops
    // at the first non-digit, text without digits gives 0, and too large a value is capped at
    // 4294967295.
    EXPECT_EQ(ParseDecimalLenient(u"-1"), 4294967295u);
    EXPECT_EQ(ParseDecimalLenient(u" 12abc"), 12u);
    EXPECT_EQ(ParseDecimalLenient(u"abc"), 0u);
    EXPECT_EQ(ParseDecimalLenient(u"99999999999"), 4294967295u);
}

TEST(ConversionsTest, TextHelpers)
{
    EXPECT_EQ(TrimWhiteSpace(u"\t a b \r\n"), u"a b");
    EXPECT_EQ(TrimWhiteSpace(u" \t"), u"");
    EXPECT_EQ(ReplaceFirstOccurrence(u"{min} {min}", u"{min}", u"0"), u"0 {min}");
    std::vector<std::u16string> pieces;
    // SplitText appends to the vector without clearing it. Empty text gives one empty piece and
    // "a,b," gives three, the last one empty, so four are expected.
    SplitText(u"", u',', pieces);
    SplitText(u"a,b,", u',', pieces);
    EXPECT_EQ(pieces, (std::vector<std::u16string>{u"", u"a", u"b", u""}));
}

TEST(ConversionsTest, XmlHelpers)
{
    EXPECT_FALSE(LoadXmlText(u"<a"));
    auto doc = LoadXmlText(u"<ControlData tag='x'><Validator type='t'/></ControlData>");
    ASSERT_TRUE(doc);
    const auto root = doc->documentElement();
    EXPECT_EQ(ReadXPathValue(root, "./@tag", u"d"), u"x");
    EXPECT_EQ(ReadXPathValue(root, "./@missing", u"-1"), u"-1");
    // The path starts at the node passed in, so ".." climbs from Validator to ControlData.
    EXPECT_EQ(ReadXPathValue(root.selectSingleNode("./Validator"), "../@tag", u""), u"x");
    // Writing creates a missing attribute, an empty path means the node itself, and a path that
    // matches no element returns false.
    EXPECT_TRUE(WriteAttributeValue(root, "./Validator", "min", u"3"));
    EXPECT_TRUE(WriteAttributeValue(root, "", "tag", u"y"));
    EXPECT_FALSE(WriteAttributeValue(root, "./Nothing", "min", u"3"));
    EXPECT_EQ(ReadXPathValue(root, "./Validator/@min", u""), u"3");
    EXPECT_EQ(ReadXPathValue(root, "./@tag", u""), u"y");
    // The default covers a missing attribute, not a null node.
    EXPECT_ANY_THROW(ReadXPathValue(msxml::XmlNode(), "./@tag", u""));
}

TEST(TextHelpersTest, TheModuleFolderIsThatOfTheFileHoldingTheAddress)
{
    const std::u16string folder = uiframework::GetModuleFolder(reinterpret_cast<const void*>(&uiframework::GetModuleFolder));
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'/');
    // parent_path() of a path ending in a slash just drops the slash, so this compares the folder
    // itself.
    EXPECT_EQ(std::filesystem::path(folder).parent_path(),
              std::filesystem::canonical("/proc/self/exe").parent_path());
}

TEST(TextHelpersTest, ARegistryStringIsReadUpTo255Characters)
{
    win32::RegistryKey key;
    ASSERT_EQ(win32::RegistryKey::create(win32::Hive::CurrentUser, "Software\\Zx\\Test", key), 0u);
    ASSERT_EQ(key.setString("Path", "/opt/zx"), 0u);
    ASSERT_EQ(key.setString("Fits", std::string(255, 'a')), 0u);
    ASSERT_EQ(key.setString("Long", std::string(256, 'a')), 0u);
    using uiframework::ReadRegistryString;
    EXPECT_EQ(ReadRegistryString(win32::Hive::CurrentUser, "Software\\Zx\\Test", "Path"), u"/opt/zx");
    // 255 characters come back whole, while 256 give an empty string, not a cut one. A missing
    // value or key also reads as empty, so the caller cannot tell these cases apart.
    EXPECT_EQ(ReadRegistryString(win32::Hive::CurrentUser, "Software\\Zx\\Test", "Fits").size(), 255u);
    EXPECT_EQ(ReadRegistryString(win32::Hive::CurrentUser, "Software\\Zx\\Test", "Long"), u"");
    EXPECT_EQ(ReadRegistryString(win32::Hive::CurrentUser, "Software\\Zx\\Test", "Missing"), u"");
    EXPECT_EQ(ReadRegistryString(win32::Hive::CurrentUser, "Software\\Zx\\None", "Path"), u"");
}
