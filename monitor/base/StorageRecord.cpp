/*
 * Turns numbers, texts and byte blocks into tagged fields and back. Writers append to a
 * StorageOutput; readers advance a StorageInput, checking the tag byte before the field itself. A
 * tagged read that fails may already have consumed the tag or length and does not step back, so
 * the caller has to give up on the stream. Whole files are moved between disk and memory
 * separately, so the field helpers work purely on memory.
 */
#include "monitor/base/StorageRecord.h"

#include "platform/vcl/AtomicFile.h"
#include "platform/win32/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

namespace storage {

bool StorageInput::Read(std::uint8_t* out, std::size_t n)
{
    const auto field = win32::readBytes(bytes_, position_, n);
    if (!field)
        return false;
    std::copy(field->begin(), field->end(), out);
    position_ += n;
    return true;
}

namespace {

// Takes a field decoded by one of the tree's bounds-checked readers and moves past it; nothing is
// consumed when the field is not all there.
template <typename Value>
bool take(std::optional<Value> field, std::size_t size, std::size_t& position, Value& value)
{
    if (!field)
        return false;
    value = *field;
    position += size;
    return true;
}

} // namespace

bool StorageInput::ReadU8(std::uint8_t& value)
{
    // The field is decoded at the old position before take runs and advances it.
    return take(win32::readU8(bytes_, position_), 1, position_, value);
}

bool StorageInput::ReadU16le(std::uint16_t& value)
{
    return take(win32::readU16le(bytes_, position_), 2, position_, value);
}

bool StorageInput::ReadU16be(std::uint16_t& value)
{
    return take(win32::readU16be(bytes_, position_), 2, position_, value);
}

bool StorageInput::ReadU32le(std::uint32_t& value)
{
    return take(win32::readU32le(bytes_, position_), 4, position_, value);
}

void StorageOutput::WriteU16le(std::uint16_t value)
{
    WriteU8(static_cast<std::uint8_t>(value));
    WriteU8(static_cast<std::uint8_t>(value >> 8));
}

void StorageOutput::WriteU32le(std::uint32_t value)
{
    // Low byte first: 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        WriteU8(static_cast<std::uint8_t>(value >> shift));
}

int StorageWriteBytes(StorageOutput& out, const std::uint8_t* bytes, std::size_t n)
{
    out.Write(bytes, n);
    return 0;
}

bool StorageReadBytes(StorageInput& in, std::uint8_t* out, std::size_t n)
{
    return in.Read(out, n);
}

int StorageWriteTag(StorageOutput& out, std::uint8_t tag)
{
    out.WriteU8(tag);
    return 0;
}

std::uint8_t StorageReadTag(StorageInput& in)
{
    std::uint8_t tag = 0;
    return in.ReadU8(tag) ? tag : kTagReadFailed;
}

int StorageWriteInt32(StorageOutput& out, std::int32_t value)
{
    out.WriteU8(kTagInt32);
    out.WriteU32le(static_cast<std::uint32_t>(value));
    return 0;
}

int StorageReadInt32(StorageInput& in, std::int32_t& value)
{
    // Reading into raw keeps value untouched on failure; the cast then restores the sign, so FF FF
    // FF FF reads as -1.
    std::uint32_t raw = 0;
    if (StorageReadTag(in) != kTagInt32 || !in.ReadU32le(raw))
        return -1;
    value = static_cast<std::int32_t>(raw);
    return 0;
}

int StorageWriteInt16(StorageOutput& out, std::uint16_t value)
{
    out.WriteU8(kTagInt16);
    out.WriteU16le(value);
    return 0;
}

int StorageReadInt16(StorageInput& in, std::uint16_t& value)
{
    if (StorageReadTag(in) != kTagInt16 || !in.ReadU16le(value))
        return -1;
    return 0;
}

int StorageWriteString(StorageOutput& out, std::string_view text)
{
    // An embedded NUL is refused because the reader would cut the text there. "AB" becomes 25 03
    // 00 41 42 00 in hex: tag, length 3 counting the NUL, text, NUL.
    if (text.size() > kMaxStringLength || text.find('\0') != std::string_view::npos)
        return -1;
    out.WriteU8(kTagString);
    out.WriteU16le(static_cast<std::uint16_t>(text.size() + 1));
    out.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    out.WriteU8(0);
    return 0;
}

std::optional<std::string> StorageReadString(StorageInput& in)
{
    std::uint16_t length = 0;
    if (StorageReadTag(in) != kTagString || !in.ReadU16le(length))
        return std::nullopt;
    // Checked before the buffer is allocated, so a damaged length cannot ask for more than the
    // input holds; the Read below then has all its bytes.
    if (length < 1 || length > kMaxStringField || length > in.Remaining())
        return std::nullopt;
    std::vector<std::uint8_t> field(length);
    in.Read(field.data(), length);
    // The whole field is consumed even when the NUL comes early: a 5-byte field holding AB, a NUL
    // and two more bytes gives "AB", and the next read starts after all five.
    const auto nul = std::find(field.begin(), field.end(), 0);
    if (nul == field.end())
        return std::nullopt;
    return std::string(field.begin(), nul);
}

int StorageWriteBlob(StorageOutput& out, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return -1;
    out.WriteU8(kTagBlob);
    out.WriteU32le(static_cast<std::uint32_t>(bytes.size()));
    out.Write(bytes.data(), bytes.size());
    return 0;
}

std::optional<std::vector<std::uint8_t>> StorageReadBlob(StorageInput& in)
{
    std::uint32_t length = 0;
    if (StorageReadTag(in) != kTagBlob || !in.ReadU32le(length))
        return std::nullopt;
    // Zero passes and gives an empty vector, which is distinct from nullopt.
    if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) || length > in.Remaining())
        return std::nullopt;
    std::vector<std::uint8_t> bytes(length);
    in.Read(bytes.data(), length);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> ReadStorageFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    char chunk[65536];
    // A short last read sets the stream's fail state and ends the loop, but gcount still reports
    // its bytes, so they are kept.
    while (file) {
        file.read(chunk, sizeof chunk);
        const auto got = static_cast<std::size_t>(file.gcount());
        // Counts the bytes actually read, before they are stored, so the limit holds even for a
        // file that grows meanwhile.
        if (bytes.size() + got > kMaxFileSize)
            return std::nullopt;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // Reaching the end sets only the eof and fail bits; bad marks a real read error.
    if (file.bad())
        return std::nullopt;
    return bytes;
}

bool WriteStorageFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    return vcl::WriteFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

} // namespace storage
