#pragma once
// The request record that opens a DPV1 class-2 connection (XWKIP_V1C2_CMD_INITIATE), 522 bytes,
// zero unless set. Little-endian.
//
//   0 0   1 u32 user reference   5 station address   6 u32 send time-out (500, never 0)   10 u32 256
//   14 8 zero bytes   22 source address type   23 source address length (2)   24 248-byte source address
//   272 destination address type   273 destination address length (2)   274 248-byte destination address
#include <array>
#include <cstddef>
#include <cstdint>

namespace xwkip {

struct C2InitiateRecord {
    static constexpr std::size_t kSize = 522;
    static constexpr std::size_t kAddressRoom = 248;

    std::uint32_t userReference = 0;
    std::uint8_t stationAddress = 0;
    std::uint32_t sendTimeout = 500;
    std::uint32_t secondField = 256; // the head station expects 256 here
    std::uint8_t sourceType = 0;
    std::uint8_t sourceLength = 2;
    std::array<std::uint8_t, kAddressRoom> source {};
    std::uint8_t destinationType = 0;
    std::uint8_t destinationLength = 2;
    std::array<std::uint8_t, kAddressRoom> destination {};

    // A record that fails is never sent: a send time-out of 0, an address length below 2, or an
    // address type other than 0 with a length below 8.
    bool valid() const;
    std::array<std::uint8_t, kSize> encode() const;
};

} // namespace xwkip
