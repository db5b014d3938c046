/*
 * Assembles a binary language file in memory: a 32-bit language id, then entries made of a counted
 * key and a counted text. The calls can be chained, and the raw ones allow damaged files to be
 * made by writing a false length or cutting the end.
 */
#pragma once
// Builds binary language files byte by byte, for the tests and the fuzz corpus.
#include <cstdint>
#include <string>
#include <vector>

namespace dtmtest {

class LanguageFileBuilder {
public:
    explicit LanguageFileBuilder(std::uint32_t languageId) { u32(languageId); }

    LanguageFileBuilder& entry(std::u16string_view key, std::u16string_view text)
    {
        counted(key);
        counted(text);
        return *this;
    }
    // Lowest byte first whatever the machine's own order: 1031 is 0x0407 and becomes 07 04 00 00.
    LanguageFileBuilder& u32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        return *this;
    }
    LanguageFileBuilder& units(std::u16string_view text)
    {
        for (char16_t unit : text) {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        return *this;
    }
    // The count must not exceed the bytes written so far, because the subtraction is unsigned.
    LanguageFileBuilder& cut(std::size_t count)
    {
        bytes.resize(bytes.size() - count);
        return *this;
    }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }

    std::vector<std::uint8_t> bytes;

private:
    // The length counts UTF-16 units without the closing zero: "OK" becomes the number 2, four
    // bytes of text and two zero bytes.
    void counted(std::u16string_view text)
    {
        u32(static_cast<std::uint32_t>(text.size()));
        units(text);
        // The explicit length of 1 is needed, since a view made from the pointer alone would end
        // at the zero and be empty.
        units(std::u16string_view(u"\0", 1));
    }
};

} // namespace dtmtest
