#pragma once
// The byte level of the tagged tree's file form: tagged values, all numbers little-endian.
//   tag 0x22 '"'  u16
//   tag 0x23 '#'  u32
//   tag 0x25 '%'  u16 n = text length + 1 (at most 32767), the text and its NUL
//   tag 0x40 '@'  u32 n, n bytes
// A record is written into memory and put on disk in one piece; a file is read whole and taken apart
// by a reader that never passes its end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quandrix {

namespace storagetag {
inline constexpr std::uint8_t Int16 = 0x22;
inline constexpr std::uint8_t Int32 = 0x23;
inline constexpr std::uint8_t String = 0x25;
inline constexpr std::uint8_t Blob = 0x40;
// The longest text a string field holds (its length field is read as a signed 16-bit count).
inline constexpr std::size_t MaxStringLength = 32766;
} // namespace storagetag

class StorageRecordWriter {
public:
    int WriteTag(std::uint8_t tag);
    int WriteInt16(std::uint16_t value);
    int WriteInt32(std::uint32_t value);
    // -1 for a text longer than storagetag::MaxStringLength or one that holds a NUL.
    int WriteString(std::string_view text);
    int WriteBlob(std::span<const std::uint8_t> bytes);
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

class StorageRecordReader {
public:
    explicit StorageRecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Each returns 0, or -1 (nothing consumed beyond what was read) on a wrong tag or too few bytes.
    int ReadTag(std::uint8_t& tag);
    int ReadInt16(std::uint16_t& value);
    int ReadInt32(std::uint32_t& value);
    // The text up to its NUL; -1 also when the field holds no NUL.
    int ReadString(std::string& text);
    int ReadBlob(std::vector<std::uint8_t>& bytes);
    std::size_t BytesLeft() const { return bytes_.size() - position_; }

private:
    bool Take(std::size_t n, std::span<const std::uint8_t>& out);
    bool ExpectTag(std::uint8_t tag);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Writes the bytes to a temporary file beside `path` with the given mode and renames it over `path`,
// so readers see the old file or the complete new one. 0 or -1 (nothing left behind).
int WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                       std::filesystem::perms mode);
// Reads a regular file of at most `maxSize` bytes. 0 or -1.
int ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxSize, std::vector<std::uint8_t>& bytes);

} // namespace quandrix
