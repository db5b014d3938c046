#pragma once
// The one way outside bytes are read and frame fields are written: bounds-checked, with the byte
// order in the name. A read past the end gives nullopt, never a byte from beyond the buffer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace xwkip {

inline std::optional<std::uint8_t> readU8(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset >= bytes.size())
        return std::nullopt;
    return bytes[offset];
}

inline std::optional<std::uint16_t> readU16le(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return std::nullopt;
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::optional<std::uint32_t> readU32le(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return std::nullopt;
    return static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8)
        | (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) | (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

// Writers return false when the field does not fit.
inline bool writeU16le(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value)
{
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return false;
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    return true;
}

inline bool writeU32le(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    return true;
}

} // namespace xwkip
