#pragma once
// Building and checking single XWKIP frames (layout in XwkipFormat.h). Used by the driver's and the
// monitor's head-station clients alike.
#include "driver/xwkip/XwkipFormat.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace xwkip {

// A received frame as every reader of answers sees it: the header fields as received (length and the
// 0x0200 flag included) and the payload after unpacking.
struct ReceivedFrame {
    std::uint16_t length = 0;
    std::uint16_t command = 0;
    std::uint16_t flags = 0;
    std::array<std::uint8_t, kMaxPayload> payload {};
    std::uint32_t payloadLength = 0;

    std::uint8_t resultCode() const { return static_cast<std::uint8_t>(flags & kFlagResultMask); }
    std::span<const std::uint8_t> data() const { return {payload.data(), payloadLength}; }
};

// 16-bit sum of (byte + position), positions counted from 0, modulo 65536.
std::uint16_t XwkipChecksum(std::span<const std::uint8_t> bytes);

// Builds the frame for payload into frame (replacing its contents). The payload is packed when that
// promises to save at least 20 %; flag 0x0200 then says so (a 0x0200 passed in is ignored, the flag
// describes the bytes as sent). Returns the payload length as sent, or -2 when payload exceeds 5120.
int EncodeFrame(std::uint16_t command, std::uint16_t flags, std::span<const std::uint8_t> payload,
    std::vector<std::uint8_t>& frame);

enum class FrameStatus {
    Ok,
    BadLength,   // fewer than 8 bytes, more than 5128, or a length field that differs from the bytes
    BadChecksum,
    BadPacking,  // flagged packed but not unpackable into 5120 bytes
};
std::string_view describe(FrameStatus status);

// Checks one whole frame and fills out. On any status but Ok, out holds the header fields that could
// be read and an empty payload.
FrameStatus DecodeFrame(std::span<const std::uint8_t> frame, ReceivedFrame& out);

} // namespace xwkip
