/*
 * Turns the stored bytes of a language file into lines of UTF-8 columns, with a result code in
 * place of an error. The bytes are copied and, when scrambled, restored first, because the
 * encoding is judged from the plain leading bytes. The detected encoding sets how many signature
 * bytes are skipped and which converter is passed to the one line splitter, which works on 8-bit
 * and 16-bit units alike. Loading from a path only adds the file checks before the same reading.
 */
#include "monitor/translator/LanguageFile.h"

#include "monitor/base/StorageRecord.h"
#include "monitor/translator/TextEncoding.h"
#include "monitor/translator/TranslatorFormat.h"

#include <string_view>

namespace monitor {

namespace {

struct Detected {
    LanguageFileEncoding encoding = LanguageFileEncoding::Unknown;
    std::size_t skip = 0;
};

// Signatures are tried first, then the places of zero bytes among the first four: 41 00 42 00 is
// little-endian UTF-16 and 41 42 43 44 is 8-bit text. Any other mix, such as 41 42 00 43, stays
// Unknown.
Detected detectEncoding(std::span<const std::uint8_t> head)
{
    using E = LanguageFileEncoding;
    if (head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        return {E::Utf8, 3};
    // Only the UTF-8 signature can be told from three bytes. Anything else this short is Unknown,
    // even if it begins with FF FE.
    if (head.size() < 4)
        return {};
    const std::uint8_t b0 = head[0], b1 = head[1], b2 = head[2], b3 = head[3];
    // Must come before the UTF-16 checks, since FF FE 00 00 also starts with the little-endian
    // UTF-16 signature.
    if ((b0 == 0xFF && b1 == 0xFE && b2 == 0 && b3 == 0) || (b0 == 0 && b1 == 0 && b2 == 0xFE && b3 == 0xFF))
        return {};  // UTF-32
    if (b0 == 0xFE && b1 == 0xFF)
        return {E::Utf16BigEndian, 2};
    if (b0 == 0xFF && b1 == 0xFE)
        return {E::Utf16LittleEndian, 2};
    if (b0 != 0 && b1 != 0 && b2 != 0 && b3 != 0)
        return {E::EightBit, 0};
    if (b0 == 0 && b1 != 0 && b2 == 0 && b3 != 0)
        return {E::Utf16BigEndian, 0};
    if (b0 != 0 && b1 == 0 && b2 != 0 && b3 == 0)
        return {E::Utf16LittleEndian, 0};
    return {};
}

std::u16string utf16Units(std::span<const std::uint8_t> bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    storage::StorageInput in(bytes);
    for (;;) {
        std::uint16_t unit = 0;
        if (!(bigEndian ? in.ReadU16be(unit) : in.ReadU16le(unit)))
            break;  // a last odd byte belongs to no character
        units.push_back(static_cast<char16_t>(unit));
    }
    return units;
}

// Cuts the text at every line feed and each line at its tabs; text after the last line feed is
// ignored and a carriage return ends its line's text. False when there is no line feed.
template <typename Unit, typename Convert>
bool splitLines(std::basic_string_view<Unit> text, Convert convert, std::vector<std::vector<std::string>>& lines)
{
    // For example, "a\t\tb\r\nc" gives one line with the columns "a", "" and "b"; the "c" has no
    // line feed and is dropped. An empty line still gives one empty column.
    std::size_t start = 0;
    for (std::size_t end = text.find(Unit(langfile::kLineFeed)); end != text.npos;
         start = end + 1, end = text.find(Unit(langfile::kLineFeed), start)) {
        auto line = text.substr(start, end - start);
        // Without a carriage return find gives npos, and substr then keeps the whole line. The cut
        // at a zero unit below relies on the same.
        line = line.substr(0, line.find(Unit(langfile::kCarriageReturn)));
        std::vector<std::string> columns;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find(Unit(langfile::kTab), from);
            auto column = line.substr(from, tab == line.npos ? line.npos : tab - from);
            columns.push_back(convert(column.substr(0, column.find(Unit(0)))));
            if (tab == line.npos)
                break;
            from = tab + 1;
        }
        lines.push_back(std::move(columns));
    }
    return !lines.empty();
}

} // namespace

LanguageFile ReadLanguageFile(std::span<const std::uint8_t> stored, bool scrambled)
{
    LanguageFile file;
    if (stored.empty()) {
        file.result = langfile::kReadEmpty;
        return file;
    }
    std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
    // The key for each byte is the low eight bits of its offset plus a constant, so offsets must
    // count from the start of the file, signature included. XOR undoes itself, so the same step
    // would scramble the bytes again.
    if (scrambled)
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] ^= static_cast<std::uint8_t>(i + langfile::kScrambleKey);

    // The minimum is needed because first() must not be asked for more bytes than the span holds.
    const Detected detected = detectEncoding(std::span(bytes).first(std::min(bytes.size(), langfile::kSignatureProbeBytes)));
    file.encoding = detected.encoding;
    const auto body = std::span<const std::uint8_t>(bytes).subspan(detected.skip);
    bool haveLines = false;
    switch (detected.encoding) {
    case LanguageFileEncoding::Unknown:
        file.result = langfile::kReadUnknownEncoding;
        return file;
    case LanguageFileEncoding::Utf8:
    case LanguageFileEncoding::EightBit: {
        // A signature settles the matter: malformed bytes then become '?' one by one. Without it,
        // a single malformed sequence sends the whole text through Windows-1252.
        const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
        // Files written on Windows without a signature are in its 8-bit code page; a well-formed UTF-8
        // text is taken for what it almost surely is.
        if (detected.encoding == LanguageFileEncoding::Utf8 || IsValidUtf8(text))
            haveLines = splitLines(text, [](std::string_view t) { return Utf8ToOem(t); }, file.lines);
        else
            haveLines = splitLines(text, [](std::string_view t) { return Windows1252ToUtf8(t); }, file.lines);
        break;
    }
    case LanguageFileEncoding::Utf16BigEndian:
    case LanguageFileEncoding::Utf16LittleEndian: {
        // The splitter's views point into these units, so they must outlive the call; the columns
        // it stores are strings of their own.
        const std::u16string units = utf16Units(body, detected.encoding == LanguageFileEncoding::Utf16BigEndian);
        haveLines = splitLines(std::u16string_view(units), [](std::u16string_view t) { return Utf16ToUtf8(t); }, file.lines);
        break;
    }
    }
    file.result = haveLines ? langfile::kReadOk : langfile::kReadNoLineFeed;
    return file;
}

LanguageFile LoadLanguageFile(const std::filesystem::path& path, bool scrambled)
{
    std::error_code ec;
    // With the error code overload a failed lookup gives false instead of throwing, and so ends as
    // kReadEmpty.
    if (!std::filesystem::is_regular_file(path, ec)) {
        LanguageFile file;
        file.result = langfile::kReadEmpty;
        return file;
    }
    const auto bytes = storage::ReadStorageFile(path);
    if (!bytes) {
        LanguageFile file;
        file.result = langfile::kReadEmpty;
        return file;
    }
    return ReadLanguageFile(*bytes, scrambled);
}

} // namespace monitor
