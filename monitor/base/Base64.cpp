/*
 * Packs three bytes at a time into a 24-bit number and cuts it into four 6-bit digits; decoding
 * runs the same path backwards. The bounded encoder stops at a group boundary of the caller's
 * buffer, and the whole-input form sizes a string so that this encoder can finish in one call.
 */
#include "monitor/base/Base64.h"

namespace monitor {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNoDigit = 255;
} // namespace

char Base64Digit(unsigned value)
{
    // The mask lets the encoder pass its 24-bit group merely shifted: the higher digits fall away
    // here.
    return kAlphabet[value & 0x3F];
}

std::uint8_t Base64CharToValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint8_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0' + 52);
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return kNoDigit;
}

// The two results let a caller continue: 9 bytes with room 10 fit two groups, so room becomes 8
// and 6 is returned.
int Base64Encode(const std::uint8_t* bytes, std::size_t count, char* out, std::size_t& room)
{
    if (room < 4) {
        room = 0;
        return -1;
    }
    std::size_t used = 0;
    std::size_t written = 0;
    while (used < count && written + 4 <= room) {
        const std::size_t group = count - used < 3 ? count - used : 3;
        std::uint32_t bits = 0;
        // A short last group is filled up with zero bits: the single byte 0x4D gives 0x4D0000,
        // digits 19 and 16, so TQ and two padding characters.
        for (std::size_t i = 0; i < 3; ++i)
            bits = (bits << 8) | (i < group ? bytes[used + i] : 0u);
        out[written] = Base64Digit(bits >> 18);
        out[written + 1] = Base64Digit(bits >> 12);
        out[written + 2] = group > 1 ? Base64Digit(bits >> 6) : '=';
        out[written + 3] = group > 2 ? Base64Digit(bits) : '=';
        used += group;
        written += 4;
    }
    room = written;
    return static_cast<int>(used);
}

std::string Base64EncodeAll(std::span<const std::uint8_t> bytes)
{
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    if (text.empty())
        return text;
    std::size_t room = text.size();
    Base64Encode(bytes.data(), bytes.size(), text.data(), room);
    return text;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t group = 0; group < text.size(); group += 4) {
        const bool last = group + 4 == text.size();
        std::uint32_t bits = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[group + i];
            // Padding counts only as the third or fourth character of the last group. Elsewhere it
            // reaches the lookup, has no value there and fails the text, as does a digit after
            // padding.
            if (c == '=' && last && i >= 2) {
                ++padding;
                bits <<= 6;
                continue;
            }
            const std::uint8_t value = Base64CharToValue(c);
            if (value == kNoDigit || padding > 0)
                return std::nullopt;
            bits = (bits << 6) | value;
        }
        bytes.push_back(static_cast<std::uint8_t>(bits >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<std::uint8_t>(bits));
    }
    return bytes;
}

} // namespace monitor
