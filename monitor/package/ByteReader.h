#pragma once
// The one way package bytes are read: every read names its byte order and is checked against the
// end of the buffer, so a field that reaches past the data is an empty result, never a wild read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace package {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    bool fits(std::size_t offset, std::size_t length) const
    {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    std::optional<std::uint8_t> readU8(std::size_t offset) const
    {
        if (!fits(offset, 1))
            return std::nullopt;
        return bytes_[offset];
    }
    std::optional<std::uint16_t> readU16le(std::size_t offset) const
    {
        if (!fits(offset, 2))
            return std::nullopt;
        return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    std::optional<std::uint32_t> readU32le(std::size_t offset) const
    {
        if (!fits(offset, 4))
            return std::nullopt;
        return static_cast<std::uint32_t>(bytes_[offset]) | static_cast<std::uint32_t>(bytes_[offset + 1]) << 8
            | static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
    }
    // The bytes [offset, offset + length), or an empty result when they are not all there.
    std::optional<std::span<const std::uint8_t>> bytes(std::size_t offset, std::size_t length) const
    {
        if (!fits(offset, length))
            return std::nullopt;
        return bytes_.subspan(offset, length);
    }
    bool matches(std::size_t offset, std::string_view text) const
    {
        auto span = bytes(offset, text.size());
        if (!span)
            return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((*span)[i] != static_cast<std::uint8_t>(text[i]))
                return false;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace package
