#pragma once
// The one way outside bytes are read: a cursor over a byte span whose reads never pass its end.
// A read past the end yields 0 (or an empty span) and leaves the reader failed for good, so a parser
// can read a whole record and check ok() once.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace win32 {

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
    std::uint16_t readU16le() { return static_cast<std::uint16_t>(readLittle(2)); }
    std::uint16_t readU16be() { return static_cast<std::uint16_t>(readBig(2)); }
    std::uint32_t readU32le() { return static_cast<std::uint32_t>(readLittle(4)); }
    std::uint32_t readU32be() { return static_cast<std::uint32_t>(readBig(4)); }
    std::uint64_t readU64le() { return readLittle(8); }
    std::uint64_t readU64be() { return readBig(8); }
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
    std::uint64_t readLittle(int width)
    {
        const auto b = take(static_cast<std::uint64_t>(width));
        std::uint64_t value = 0;
        for (std::size_t i = b.size(); i > 0; --i)
            value = (value << 8) | b[i - 1];
        return value;
    }
    std::uint64_t readBig(int width)
    {
        const auto b = take(static_cast<std::uint64_t>(width));
        std::uint64_t value = 0;
        for (std::uint8_t byte : b)
            value = (value << 8) | byte;
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

} // namespace win32
