#pragma once
// Bounds-checked access to outside bytes: every read names its byte order and gives nothing when the
// field does not lie wholly inside the bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moduleupdater {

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

// The text of a zero-terminated field of at most size bytes (cut at the field's end when it holds no
// zero); empty when the field does not lie inside the bytes.
inline std::string readText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size)
{
    if (offset > bytes.size() || bytes.size() - offset < size)
        return {};
    std::string text;
    for (std::size_t i = 0; i < size && bytes[offset + i] != 0; ++i)
        text.push_back(static_cast<char>(bytes[offset + i]));
    return text;
}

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

} // namespace moduleupdater
