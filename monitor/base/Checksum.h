#pragma once
// Sums of the head-station package reader and the firmware upload.
#include <cstddef>
#include <cstdint>

namespace monitor {

// Sum of the unsigned byte values; 0 for a null pointer.
int ByteSum(const std::uint8_t* bytes, std::size_t count);

// CRC-32 of IEEE 802.3 (reflected 0xEDB88320, initial value and final XOR 0xFFFFFFFF), kept in its
// finished form between calls: 0 starts a new CRC, the result of one block continues over the next.
std::uint32_t Crc32Byte(std::uint8_t byte, std::uint32_t previous);
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t previous);

} // namespace monitor
