#pragma once
// The monitor's run-length packing of XWKIP payloads. The packed bytes are the protocol's (shared with
// the driver, driver/xwkip/Rle.h); the monitor's calls tell apart why packing or unpacking failed,
// where the driver's give -1 for every failure.
#include <cstddef>
#include <cstdint>

namespace monitor {

// The least frequent byte value 1..255 (27 wins its ties); 27 for no data.
std::uint8_t RleChooseEscape(const std::uint8_t* data, std::size_t length);
// Packed size in percent of length; -1 for no data.
int RleEstimate(const std::uint8_t* data, std::size_t length);
// The packed length; -1 no input, -2 no output, and when room runs out: -3 at the escape byte, -4,
// -5 or -6 at the first, second or third byte of a triple, -7 at a literal byte.
int RlePack(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t room);
// The unpacked length; -1 no input, -2 no output, -3 room ran out at a triple's copies, -4 at a
// literal byte, -5 a triple cut short by the end of the data.
int RleUnpack(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t room);

} // namespace monitor
