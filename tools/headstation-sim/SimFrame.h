#pragma once
// The simulated head station's own XWKIP frame code, written from the device's side of the protocol:
// u16 length (payload + 8), u16 command, u16 flags, payload, u16 checksum, all little-endian; the
// checksum adds every byte and its position from the command on; a payload may be run-length packed
// (flag 0x0200) as escape byte + literals + (escape, count, value) triples.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace headstation {

inline constexpr std::size_t kMaxFramePayload = 5120;
inline constexpr std::size_t kMaxFrameBytes = kMaxFramePayload + 8;
inline constexpr std::uint16_t kSecondaryFlag = 0x0100;
inline constexpr std::uint16_t kPackedFlag = 0x0200;

enum class Packing { Never, WhenShorter, Always };

struct SimFrame {
    std::uint16_t command = 0;
    std::uint16_t flags = 0;
    std::vector<std::uint8_t> payload; // unpacked
};

std::uint16_t simChecksum(std::span<const std::uint8_t> commandOnwards);

// The frame bytes for command, flags and payload. WhenShorter packs when the packed form is at most
// 80 % of the payload; the packed flag is then set only when the payload really went packed. Never
// sends the payload and the flags exactly as given (a test can send a payload packed by hand).
std::vector<std::uint8_t> buildFrame(std::uint16_t command, std::uint16_t flags,
    std::span<const std::uint8_t> payload, Packing packing = Packing::Never);

std::vector<std::uint8_t> packPayload(std::span<const std::uint8_t> payload);
// Empty result and ok == false for a broken packed payload.
std::vector<std::uint8_t> unpackPayload(std::span<const std::uint8_t> packed, bool* ok);

// Checks one whole frame; an empty problem text means it is sound.
struct ParsedFrame {
    SimFrame frame;
    std::string problem;
};
ParsedFrame parseFrame(std::span<const std::uint8_t> bytes);

std::uint16_t getLe16(std::span<const std::uint8_t> bytes, std::size_t offset); // 0 past the end
void putLe16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);

} // namespace headstation
