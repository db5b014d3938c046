/*
 * Builds and parses the checksummed frames and packs their payloads by run length. buildFrame
 * optionally packs the payload, puts length, command and flags before it and appends the checksum.
 * parseFrame goes the other way, testing length, then checksum, then packing, and stops at the
 * first problem. The packed flag ties both directions together: it alone decides whether
 * parseFrame unpacks the body.
 */
#include "tools/headstation-sim/SimFrame.h"

#include <array>

namespace headstation {

std::uint16_t getLe16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    // Too few bytes read as 0, which lets parseFrame fetch the length before it has tested the
    // size.
    if (offset + 2 > bytes.size())
        return 0;
    return static_cast<std::uint16_t>(bytes[offset] + 256 * bytes[offset + 1]);
}

void putLe16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value)
{
    // Grows the vector when needed, so writing at its end appends; buildFrame relies on this.
    if (bytes.size() < offset + 2)
        bytes.resize(offset + 2);
    bytes[offset] = static_cast<std::uint8_t>(value % 256);
    bytes[offset + 1] = static_cast<std::uint8_t>(value / 256);
}

std::uint16_t simChecksum(std::span<const std::uint8_t> commandOnwards)
{
    unsigned sum = 0;
    unsigned index = 0;
    // Adds each byte and its position: the bytes 5 and 7 give 5 + 0 + 7 + 1 = 13.
    for (std::uint8_t byte : commandOnwards)
        sum += byte + index++;
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::vector<std::uint8_t> packPayload(std::span<const std::uint8_t> payload)
{
    // Escape: the rarest of the values 1..255, 27 preferred, else the lowest rarest.
    std::array<unsigned, 256> seen {};
    for (std::uint8_t byte : payload)
        seen[byte] = seen[byte] < 255 ? seen[byte] + 1 : 255;
    unsigned escape = 27;
    for (unsigned value = 1; value < 256; ++value)
        if (seen[value] < seen[escape])
            escape = value;

    std::vector<std::uint8_t> packed {static_cast<std::uint8_t>(escape)};
    std::size_t i = 0;
    while (i < payload.size()) {
        std::size_t end = i;
        // A run is cut at 255 because its count is one byte; 300 equal bytes become runs of 255
        // and 45.
        while (end < payload.size() && payload[end] == payload[i] && end - i < 255)
            ++end;
        const std::size_t run = end - i;
        // A coded run takes three bytes, so it pays from four on. The escape value itself is coded
        // even when single, or unpackPayload would take it for the start of a run.
        if (run > 3 || payload[i] == escape) {
            packed.insert(packed.end(), {static_cast<std::uint8_t>(escape), static_cast<std::uint8_t>(run), payload[i]});
        } else {
            packed.insert(packed.end(), payload.begin() + static_cast<std::ptrdiff_t>(i), payload.begin() + static_cast<std::ptrdiff_t>(end));
        }
        i = end;
    }
    return packed;
}

std::vector<std::uint8_t> unpackPayload(std::span<const std::uint8_t> packed, bool* ok)
{
    std::vector<std::uint8_t> out;
    *ok = false;
    if (packed.empty())
        return {};
    const std::uint8_t escape = packed[0];
    std::size_t i = 1;
    while (i < packed.size()) {
        if (packed[i] != escape) {
            out.push_back(packed[i++]);
        } else {
            // A run cut off before its count or value makes the whole input invalid.
            if (i + 2 >= packed.size())
                return {};
            out.insert(out.end(), packed[i + 1], packed[i + 2]);
            i += 3;
        }
        if (out.size() > kMaxFramePayload)
            return {};
    }
    *ok = true;
    return out;
}

std::vector<std::uint8_t> buildFrame(std::uint16_t command, std::uint16_t flags,
    std::span<const std::uint8_t> payload, Packing packing)
{
    std::vector<std::uint8_t> body(payload.begin(), payload.end());
    // Except with Never, the flag reports what was done here, whatever the caller passed in.
    if (packing != Packing::Never)
        flags = static_cast<std::uint16_t>(flags & ~kPackedFlag);
    if (packing != Packing::Never && !payload.empty()) {
        std::vector<std::uint8_t> packed = packPayload(payload);
        // Automatic packing must save more than a fifth: 10 bytes are sent packed at 7, but not at
        // 8.
        if (packing == Packing::Always || packed.size() * 100 < payload.size() * 80) {
            body = std::move(packed);
            flags = static_cast<std::uint16_t>(flags | kPackedFlag);
        }
    }
    std::vector<std::uint8_t> frame;
    // The length counts the entire frame, itself and the checksum included, so an empty payload
    // gives 8.
    putLe16(frame, 0, static_cast<std::uint16_t>(body.size() + 8));
    putLe16(frame, 2, command);
    putLe16(frame, 4, flags);
    frame.insert(frame.end(), body.begin(), body.end());
    const std::uint16_t sum = simChecksum(std::span<const std::uint8_t>(frame).subspan(2));
    putLe16(frame, frame.size(), sum);
    return frame;
}

ParsedFrame parseFrame(std::span<const std::uint8_t> bytes)
{
    ParsedFrame parsed;
    const std::uint16_t length = getLe16(bytes, 0);
    if (bytes.size() < 8 || bytes.size() > kMaxFrameBytes || length != bytes.size()) {
        parsed.problem = "bad length";
        return parsed;
    }
    parsed.frame.command = getLe16(bytes, 2);
    parsed.frame.flags = getLe16(bytes, 4);
    const auto body = bytes.subspan(6, bytes.size() - 8);
    // The sum leaves out the length in front and the checksum itself, matching buildFrame.
    if (getLe16(bytes, bytes.size() - 2) != simChecksum(bytes.subspan(2, bytes.size() - 4))) {
        parsed.problem = "bad checksum";
        return parsed;
    }
    if ((parsed.frame.flags & kPackedFlag) != 0) {
        bool ok = false;
        parsed.frame.payload = unpackPayload(body, &ok);
        if (!ok)
            parsed.problem = "bad packing";
    } else {
        parsed.frame.payload.assign(body.begin(), body.end());
    }
    return parsed;
}

} // namespace headstation
