#pragma once
// The one way outside bytes are read and fields are written, for the whole tree: bounds-checked, with
// the byte order in every call's name.
//
// Two forms over the same decoding:
// - free functions at an offset (readU16le(bytes, 4)): a field that does not lie wholly inside the
//   bytes gives nullopt (writers: false), never a byte from beyond the buffer;
// - the cursor ByteReader for records read front to back: a read past the end yields 0 (or an empty
//   span) and leaves the reader failed for good, so a parser can read a whole record and check ok() once.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

namespace bytes_detail {

inline std::uint64_t decodeLittle(std::span<const std::uint8_t> field)
{
    std::uint64_t value = 0;
    for (std::size_t i = field.size(); i > 0; --i)
        value = (value << 8) | field[i - 1];
    return value;
}

inline std::uint64_t decodeBig(std::span<const std::uint8_t> field)
{
    std::uint64_t value = 0;
    for (std::uint8_t byte : field)
        value = (value << 8) | byte;
    return value;
}

inline void encodeLittle(std::span<std::uint8_t> field, std::uint64_t value)
{
    for (std::size_t i = 0; i < field.size(); ++i)
        field[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

inline void encodeBig(std::span<std::uint8_t> field, std::uint64_t value)
{
    for (std::size_t i = field.size(); i > 0; --i, value >>= 8)
        field[i - 1] = static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace bytes_detail

// True when [offset, offset + length) lies wholly inside the bytes.
inline bool fits(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t length)
{
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

// The bytes [offset, offset + length), or nullopt when they are not all there.
inline std::optional<std::span<const std::uint8_t>> readBytes(std::span<const std::uint8_t> bytes, std::size_t offset,
    std::size_t length)
{
    if (!fits(bytes, offset, length))
        return std::nullopt;
    return bytes.subspan(offset, length);
}

inline std::optional<std::uint8_t> readU8(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (!fits(bytes, offset, 1))
        return std::nullopt;
    return bytes[offset];
}

inline std::optional<std::uint16_t> readU16le(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    const auto field = readBytes(bytes, offset, 2);
    if (!field)
        return std::nullopt;
    return static_cast<std::uint16_t>(bytes_detail::decodeLittle(*field));
}

inline std::optional<std::uint16_t> readU16be(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    const auto field = readBytes(bytes, offset, 2);
    if (!field)
        return std::nullopt;
    return static_cast<std::uint16_t>(bytes_detail::decodeBig(*field));
}

inline std::optional<std::uint32_t> readU32le(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    const auto field = readBytes(bytes, offset, 4);
    if (!field)
        return std::nullopt;
    return static_cast<std::uint32_t>(bytes_detail::decodeLittle(*field));
}

inline std::optional<std::uint32_t> readU32be(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    const auto field = readBytes(bytes, offset, 4);
    if (!field)
        return std::nullopt;
    return static_cast<std::uint32_t>(bytes_detail::decodeBig(*field));
}

// True when the bytes at offset are exactly text (a magic word, a tag).
inline bool matches(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text)
{
    const auto field = readBytes(bytes, offset, text.size());
    if (!field)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((*field)[i] != static_cast<std::uint8_t>(text[i]))
            return false;
    return true;
}

// The text of a zero-terminated field of at most size bytes (cut at the field's end when it holds no
// zero); empty when the field does not lie inside the bytes.
inline std::string readFixedText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size)
{
    if (!fits(bytes, offset, size))
        return {};
    std::string text;
    for (std::size_t i = 0; i < size && bytes[offset + i] != 0; ++i)
        text.push_back(static_cast<char>(bytes[offset + i]));
    return text;
}

// Writers return false (and write nothing) when the field does not fit.
inline bool writeU16le(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value)
{
    if (!fits(bytes, offset, 2))
        return false;
    bytes_detail::encodeLittle(bytes.subspan(offset, 2), value);
    return true;
}

inline bool writeU16be(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value)
{
    if (!fits(bytes, offset, 2))
        return false;
    bytes_detail::encodeBig(bytes.subspan(offset, 2), value);
    return true;
}

inline bool writeU32le(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    if (!fits(bytes, offset, 4))
        return false;
    bytes_detail::encodeLittle(bytes.subspan(offset, 4), value);
    return true;
}

inline bool writeU32be(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    if (!fits(bytes, offset, 4))
        return false;
    bytes_detail::encodeBig(bytes.subspan(offset, 4), value);
    return true;
}

// Appenders for frames built front to back.
inline void appendU16le(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void appendU32le(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }

    // Moves to an absolute offset; an offset past the end fails the reader.
    void seek(std::uint64_t offset)
    {
        if (offset > bytes_.size())
            ok_ = false;
        else
            position_ = static_cast<std::size_t>(offset);
    }
    void skip(std::uint64_t count) { take(count); }

    std::uint8_t readU8()
    {
        const auto b = take(1);
        return b.empty() ? 0 : b[0];
    }
    std::uint16_t readU16le() { return static_cast<std::uint16_t>(bytes_detail::decodeLittle(take(2))); }
    std::uint16_t readU16be() { return static_cast<std::uint16_t>(bytes_detail::decodeBig(take(2))); }
    std::uint32_t readU32le() { return static_cast<std::uint32_t>(bytes_detail::decodeLittle(take(4))); }
    std::uint32_t readU32be() { return static_cast<std::uint32_t>(bytes_detail::decodeBig(take(4))); }
    std::uint64_t readU64le() { return bytes_detail::decodeLittle(take(8)); }
    std::uint64_t readU64be() { return bytes_detail::decodeBig(take(8)); }
    // For formats whose byte order is told by the data itself (ELF).
    std::uint16_t readU16(bool bigEndian) { return bigEndian ? readU16be() : readU16le(); }
    std::uint32_t readU32(bool bigEndian) { return bigEndian ? readU32be() : readU32le(); }
    std::uint64_t readU64(bool bigEndian) { return bigEndian ? readU64be() : readU64le(); }

    std::span<const std::uint8_t> readBytes(std::uint64_t count) { return take(count); }
    std::string_view readText(std::uint64_t count)
    {
        const auto b = take(count);
        return {reinterpret_cast<const char*>(b.data()), b.size()};
    }

private:
    std::span<const std::uint8_t> take(std::uint64_t count)
    {
        if (!ok_ || count > bytes_.size() - position_) {
            ok_ = false;
            return {};
        }
        const auto result = bytes_.subspan(position_, static_cast<std::size_t>(count));
        position_ += static_cast<std::size_t>(count);
        return result;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

} // namespace win32
