#pragma once
// Run-length packing of XWKIP payloads. A packed payload is its escape byte followed by literal bytes
// and triples (escape, count 1..255, value) that stand for count copies of value. A run longer than 3,
// and any run of the escape value itself, becomes a triple; shorter runs stay literal.
#include <cstdint>
#include <span>

namespace xwkip {

// The escape for data: the least frequent byte value of 1..255 (counts saturate at 255), 27 winning
// every tie it is part of, otherwise the lowest such value. Never 0; 27 for no data.
std::uint8_t RleChooseEscape(std::span<const std::uint8_t> data);

// Packed size as a percentage of the input size (integer division), -1 for no data.
int RleEstimate(std::span<const std::uint8_t> data);

// Packed length including the escape byte, or -1 for no data or when out does not hold the result.
int RlePack(std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

// Unpacked length, or -1 for no data, a triple cut short by the end of the data, or an out too small.
int RleUnpack(std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

} // namespace xwkip
