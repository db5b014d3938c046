#pragma once
// The binary language file: one language per file, all integers little-endian.
//
//   offset 0   u32 language id (LCID)
//   offset 4   entries back to back to the end of the file, each:
//              u32 K, K UTF-16 code units of the key, 0x0000,
//              u32 T, T UTF-16 code units of the text, 0x0000
//
// There is no signature, count or checksum; a file simply ends after its last entry.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct BinaryLanguageFile {
    // Absent for a file of 4 bytes or less.
    std::optional<std::uint32_t> languageId;
    // The whole entries in file order; parsing stops at the first entry that does not fit.
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    // False when bytes after the last whole entry were left over (a cut entry).
    bool complete = true;
};

// Reads the bytes of a binary language file. Lengths are checked in 64 bits against the bytes
// that are there, so a length past the end (or one that would wrap) ends the parse and is never
// read.
BinaryLanguageFile ParseBinaryLanguageFile(std::span<const std::uint8_t> bytes);
