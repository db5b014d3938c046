#pragma once
// Building a DIVUZEZA request and judging a received reply, apart from any socket so both can be
// tested and fuzzed on plain bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace moduleupdater {

// command, counter, u16 length (little-endian), payload, end delimiter.
std::vector<std::uint8_t> BuildFrame(std::uint8_t command, std::uint8_t counter, std::span<const std::uint8_t> payload);

enum class ReplyCheck { Ok, InvalidCommand, Length, EndDelimiter };

// Judges the received bytes against the expected payload length and command, in this order: the
// command byte, the exact length (bytes beyond the frame are a fault too), the end delimiter. The
// counter and the reply's own length field are not checked.
ReplyCheck CheckReply(std::span<const std::uint8_t> received, std::size_t expectedPayload, std::uint8_t expectedCommand);

const char* ReplyCheckText(ReplyCheck check); // "OK", "Error=INVALID_CMD", ...

// Head-station version reply: byte 0 high nibble = major, low nibble = minor bits 11-8, byte 1 = minor
// bits 7-0.
void DecodeHeadVersion(std::uint8_t byte0, std::uint8_t byte1, std::uint8_t& major, std::uint16_t& minor);

} // namespace moduleupdater
