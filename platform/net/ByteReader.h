#pragma once
// Bounds-checked reads of received packet bytes, network byte order. A read past the end gives
// nullopt, never a byte from beyond the buffer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace net {

inline std::optional<std::uint8_t> readU8(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset >= bytes.size())
        return std::nullopt;
    return bytes[offset];
}

inline std::optional<std::uint16_t> readU16be(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return std::nullopt;
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

inline std::optional<std::uint32_t> readU32be(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return std::nullopt;
    return (static_cast<std::uint32_t>(bytes[offset]) << 24) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 16)
        | (static_cast<std::uint32_t>(bytes[offset + 2]) << 8) | static_cast<std::uint32_t>(bytes[offset + 3]);
}

} // namespace net
