/*
 * Turns UTF-8 test text into the stored bytes of a language file and writes them to disk.
 * EncodeLanguageFile builds the bytes in memory, decoding to code points first where the target is
 * not UTF-8, and scrambles them last. WriteLanguageFile passes its result to WriteBytes, which
 * tests also use directly for hand-made bytes.
 */
#include "monitor/translator/tests/LanguageFixture.h"

#include "monitor/translator/TranslatorFormat.h"

#include <fstream>
#include <stdexcept>

namespace fixture {

namespace {

// Relies on well-formed UTF-8: the lead byte alone decides how many bytes follow.
std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // For the euro sign E2 82 AC, extra is 2 and c starts as 2; the next bytes make it 0x82
        // and then 0x20AC.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(c);
        i += 1 + extra;
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodeLanguageFile(std::string_view text, Encoding encoding, bool signature, bool scramble)
{
    std::vector<std::uint8_t> bytes;
    const auto unit = [&](char16_t u) {
        if (encoding == Encoding::Utf16BE) {
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        } else {
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    };
    switch (encoding) {
    case Encoding::Utf8Signature:
        if (signature)
            bytes = {0xEF, 0xBB, 0xBF};
        for (const char c : text)
            bytes.push_back(static_cast<std::uint8_t>(c));
        break;
    // This encoding has no signature, so the flag is ignored.
    case Encoding::EightBit:
        for (const char32_t c : decodeUtf8(text)) {
            // The euro sign is the one character above Latin-1 mapped here; others throw, so a
            // test cannot silently write a wrong byte.
            if (c == U'€')
                bytes.push_back(0x80);
            else if (c < 0x100)
                bytes.push_back(static_cast<std::uint8_t>(c));
            else
                throw std::invalid_argument("not a Windows-1252 character");
        }
        break;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        if (signature)
            unit(0xFEFF);
        for (const char32_t c : decodeUtf8(text)) {
            // Characters past U+FFFF need a surrogate pair: U+1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            if (c >= 0x10000) {
                unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                unit(static_cast<char16_t>(c));
            }
        }
        break;
    }
    // This has to come after the signature is in place, since the signature bytes count in the
    // index and are scrambled too.
    if (scramble)
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] ^= static_cast<std::uint8_t>((i + monitor::langfile::kScrambleKey) & 0xFF);
    return bytes;
}

std::filesystem::path WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened also ends here, as writing to it sets the stream's error
    // state.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::filesystem::path WriteLanguageFile(const std::filesystem::path& path, std::string_view text, Encoding encoding,
                                        bool signature, bool scramble)
{
    return WriteBytes(path, EncodeLanguageFile(text, encoding, signature, scramble));
}

} // namespace fixture
