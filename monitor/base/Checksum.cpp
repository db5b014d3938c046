/*
 * Adds up bytes and computes a bitwise CRC-32, one byte at a time, without a table.
 */
#include "monitor/base/Checksum.h"

namespace monitor {

int ByteSum(const std::uint8_t* bytes, std::size_t count)
{
    if (!bytes)
        return 0;
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<int>(sum);
}

std::uint32_t Crc32Byte(std::uint8_t byte, std::uint32_t previous)
{
    // Inverting undoes the final XOR of the previous result; for a new CRC it turns 0 into the
    // initial 0xFFFFFFFF.
    std::uint32_t crc = ~previous ^ byte;
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    return ~crc;
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t previous)
{
    std::uint32_t crc = previous;
    for (std::size_t i = 0; i < count; ++i)
        crc = Crc32Byte(bytes[i], crc);
    return crc;
}

} // namespace monitor
