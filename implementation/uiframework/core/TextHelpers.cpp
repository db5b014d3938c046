/*
 * Converts, trims, splits and searches UTF-16 texts, and reads two kinds of outside text: a
 * module's folder and a registry string. The functions share no state; the two readers answer an
 * empty text instead of an error code.
 */
#include "implementation/uiframework/core/TextHelpers.h"

#include "platform/msxml/Utf16.h"
#include "platform/win32/VersionReader.h"

namespace uiframework {
namespace {

// The longest registry text read: 255 UTF-16 characters (a buffer of 510 bytes).
constexpr size_t kMaxRegistryText = 255;

} // namespace

std::u16string GetModuleFolder(const void* addressInModule)
{
    const std::filesystem::path file = win32::VersionReader::moduleFile(addressInModule);
    if (file.empty())
        return {};
    std::u16string folder = std::filesystem::absolute(file).parent_path().u16string();
    // A root folder already ends with a slash and must not get a second one; "/opt/app/libx.so"
    // gives "/opt/app/".
    if (folder.empty() || folder.back() != u'/')
        folder += u'/';
    return folder;
}

std::u16string ReadRegistryString(win32::Hive root, std::string_view subKey, std::string_view valueName)
{
    win32::RegistryKey key;
    if (win32::RegistryKey::open(root, subKey, key) != 0)
        return {};
    std::string text;
    if (key.getString(valueName, text) != 0)
        return {};
    std::u16string value = msxml::toUtf16(text);
    // The limit counts UTF-16 code units after the conversion, not stored bytes. A longer text is
    // dropped whole, never cut.
    return value.size() <= kMaxRegistryText ? value : std::u16string();
}

std::u16string TrimWhiteSpace(std::u16string_view text)
{
    constexpr std::u16string_view white = u"\t\n\r ";
    const auto first = text.find_first_not_of(white);
    if (first == std::u16string_view::npos)
        return {};
    // A non-white character exists here, so this search cannot fail. For "\t 12 \n" first is 2 and
    // last is 3, which gives "12".
    const auto last = text.find_last_not_of(white);
    return std::u16string(text.substr(first, last - first + 1));
}

std::u16string ReplaceFirstOccurrence(std::u16string_view text, std::u16string_view search,
                                      std::u16string_view replacement)
{
    std::u16string out(text);
    // An empty search text would be found at position 0 and insert the replacement there, so it
    // counts as not found.
    const auto at = search.empty() ? std::u16string::npos : out.find(search);
    if (at != std::u16string::npos)
        out.replace(at, search.size(), replacement);
    return out;
}

void SplitText(std::u16string_view text, char16_t separator, std::vector<std::u16string>& pieces)
{
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        if (at == std::u16string_view::npos) {
            // After a trailing separator start equals the text's length, which substr allows:
            // "a;b;" gives "a", "b" and "".
            pieces.emplace_back(text.substr(start));
            return;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// substr shortens the count to what is there, so a text shorter than the prefix simply compares
// unequal.
bool StartsWith(std::u16string_view text, std::u16string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string NarrowAscii(std::u16string_view text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
    return narrow;
}

std::u16string WidenBytes(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    // The unsigned type keeps bytes from 0x80 up from being sign-extended: 0xE4 becomes 0x00E4,
    // not 0xFFE4.
    for (unsigned char c : text)
        wide.push_back(static_cast<char16_t>(c));
    return wide;
}

} // namespace uiframework
