#pragma once
// Reading a "lang.*.dat" file (TranslatorFormat.h) into its lines and columns.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace monitor {

enum class LanguageFileEncoding {
    Unknown,
    Utf8,              // with the EF BB BF signature
    EightBit,          // no signature: UTF-8 when the whole text is well formed, else Windows-1252
    Utf16BigEndian,    // FE FF, or no signature and the pattern 00 xx 00 xx
    Utf16LittleEndian, // FF FE, or no signature and the pattern xx 00 xx 00
};

struct LanguageFile {
    int result = 0;  // langfile::kReadOk, kReadEmpty, kReadUnknownEncoding or kReadNoLineFeed
    LanguageFileEncoding encoding = LanguageFileEncoding::Unknown;
    // Every line (one per line feed) cut into its columns at tabs, each column as UTF-8 up to its first
    // NUL. Line 0 is the header.
    std::vector<std::vector<std::string>> lines;
};

// The file's bytes as they are stored; scrambled files are descrambled first.
LanguageFile ReadLanguageFile(std::span<const std::uint8_t> bytes, bool scrambled);
// kReadEmpty for a file that is missing, unreadable, empty or too large to be a language file.
LanguageFile LoadLanguageFile(const std::filesystem::path& path, bool scrambled);

} // namespace monitor
