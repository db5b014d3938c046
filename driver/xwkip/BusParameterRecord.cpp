/*
 * Packs bus parameters into their byte layout and back, and maps baud rates to the table position
 * the record carries. Encoding and decoding share the offsets of the first 17 bytes, so a layout
 * change has to be made in both.
 */
#include "driver/xwkip/BusParameterRecord.h"

#include "platform/win32/ByteReader.h"

#include <algorithm>

namespace xwkip {

std::optional<std::uint8_t> BaudRateIndex(std::uint32_t bitsPerSecond)
{
    // Only an exact rate matches: 500000 gives 5, while 500001 gives nullopt.
    const auto found = std::find(kBaudRates.begin(), kBaudRates.end(), bitsPerSecond);
    if (found == kBaudRates.end())
        return std::nullopt;
    return static_cast<std::uint8_t>(found - kBaudRates.begin());
}

std::optional<std::uint32_t> BaudRateOfIndex(std::uint8_t index)
{
    // Decoding takes over the index byte unchecked, so a received 10 or more is stopped here,
    // before it reads past the table.
    if (index >= kBaudRates.size())
        return std::nullopt;
    return kBaudRates[index];
}

std::array<std::uint8_t, BusParameterRecord::kRequestSize> BusParameterRecord::encode() const
{
    std::array<std::uint8_t, kRequestSize> bytes {};
    bytes[0] = masterAddress;
    bytes[1] = baudRateIndex;
    win32::writeU16le(bytes, 2, tSlot);
    bytes[4] = minTsdr;
    win32::writeU16le(bytes, 5, maxTsdr);
    win32::writeU16le(bytes, 7, tSet);
    bytes[9] = tQuiet;
    bytes[10] = gapFactor;
    bytes[11] = maxRetry;
    win32::writeU32le(bytes, 12, ttr);
    bytes[16] = hsa;
    win32::writeU16le(bytes, 17, 1);
    return bytes;
}

std::optional<BusParameterRecord> BusParameterRecord::decode(std::span<const std::uint8_t> payload)
{
    // This check covers every dereference below, since the last byte read is 16; bytes beyond the
    // first 17 are ignored.
    if (payload.size() < kAnswerSize)
        return std::nullopt;
    BusParameterRecord record;
    record.masterAddress = *win32::readU8(payload, 0);
    record.baudRateIndex = *win32::readU8(payload, 1);
    record.tSlot = *win32::readU16le(payload, 2);
    record.minTsdr = *win32::readU8(payload, 4);
    record.maxTsdr = *win32::readU16le(payload, 5);
    record.tSet = *win32::readU16le(payload, 7);
    record.tQuiet = *win32::readU8(payload, 9);
    record.gapFactor = *win32::readU8(payload, 10);
    record.maxRetry = *win32::readU8(payload, 11);
    record.ttr = *win32::readU32le(payload, 12);
    record.hsa = *win32::readU8(payload, 16);
    return record;
}

} // namespace xwkip
