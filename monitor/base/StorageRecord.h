#pragma once
// The byte level of the tagged tree file (StorageFormat.h): a bounded reader over the bytes of a file,
// a writer that collects a file's bytes, and the tagged-value helpers every build of the tree uses.
// Reading never goes past the bytes it was given; every length is checked against what is left.
#include "monitor/base/StorageFormat.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

class StorageInput {
public:
    explicit StorageInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Remaining() const { return bytes_.size() - position_; }
    std::size_t Position() const { return position_; }
    // All or nothing: false (and nothing consumed) when fewer than n bytes are left.
    bool Read(std::uint8_t* out, std::size_t n);
    bool ReadU8(std::uint8_t& value);
    bool ReadU16le(std::uint16_t& value);
    bool ReadU16be(std::uint16_t& value);
    bool ReadU32le(std::uint32_t& value);

    // Nesting of records; EnterRecord is false past kMaxTreeDepth.
    bool EnterRecord() { return ++depth_ <= kMaxTreeDepth; }
    void LeaveRecord() { --depth_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    int depth_ = 0;
};

class StorageOutput {
public:
    void Write(const std::uint8_t* bytes, std::size_t n) { bytes_.insert(bytes_.end(), bytes, bytes + n); }
    void WriteU8(std::uint8_t value) { bytes_.push_back(value); }
    void WriteU16le(std::uint16_t value);
    void WriteU32le(std::uint32_t value);
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    bool EnterRecord() { return ++depth_ <= kMaxTreeDepth; }
    void LeaveRecord() { --depth_; }

private:
    std::vector<std::uint8_t> bytes_;
    int depth_ = 0;
};

// Holds one level of record nesting for a scope.
template <typename Stream>
class RecordDepth {
public:
    explicit RecordDepth(Stream& stream) : stream_(stream), allowed_(stream.EnterRecord()) {}
    ~RecordDepth() { stream_.LeaveRecord(); }
    RecordDepth(const RecordDepth&) = delete;
    RecordDepth& operator=(const RecordDepth&) = delete;
    bool Allowed() const { return allowed_; }

private:
    Stream& stream_;
    bool allowed_;
};

// Writers: 0, or -1 when the value cannot be stored in its field. Readers of numbers: 0, or -1 when
// the tag differs or the bytes are missing.
int StorageWriteBytes(StorageOutput& out, const std::uint8_t* bytes, std::size_t n);
bool StorageReadBytes(StorageInput& in, std::uint8_t* out, std::size_t n);

int StorageWriteTag(StorageOutput& out, std::uint8_t tag);
// The byte, or kTagReadFailed (255) when none is left.
std::uint8_t StorageReadTag(StorageInput& in);

int StorageWriteInt32(StorageOutput& out, std::int32_t value);
int StorageReadInt32(StorageInput& in, std::int32_t& value);
int StorageWriteInt16(StorageOutput& out, std::uint16_t value);
int StorageReadInt16(StorageInput& in, std::uint16_t& value);

// -1 for a text over kMaxStringLength characters or one holding a NUL.
int StorageWriteString(StorageOutput& out, std::string_view text);
// The text up to its first NUL; nullopt on a wrong tag, a length below 1 or over the field's limit or
// the bytes left, or a field without a NUL.
std::optional<std::string> StorageReadString(StorageInput& in);

// -1 for a value over 2^31 - 1 bytes.
int StorageWriteBlob(StorageOutput& out, std::span<const std::uint8_t> bytes);
// nullopt on a wrong tag or a length that is negative or beyond the bytes left.
std::optional<std::vector<std::uint8_t>> StorageReadBlob(StorageInput& in);

// A whole tree file: its bytes, or nullopt when it cannot be opened or read or is over kMaxFileSize.
std::optional<std::vector<std::uint8_t>> ReadStorageFile(const std::filesystem::path& path);
// Writes the bytes as the file's new content in one step; false when that failed (the old file stays).
bool WriteStorageFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace storage
