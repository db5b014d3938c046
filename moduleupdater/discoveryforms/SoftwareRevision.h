#pragma once
// The software revision of a discovered device as the discovery window compares it: "V<major>.<minor>"
// read as (major x 4096) OR minor, cut to 16 bits.
#include <cstdint>
#include <string_view>

namespace moduleupdater {

// 0 for an empty text, one longer than 10 characters, or one without "V" or ".".
std::uint16_t SoftwareRevisionValue(std::string_view revision);

// Head stations of the first type learnt to flash their LEDs with software V1.244; any other station
// type always can.
bool LedRequestSupported(std::string_view stationType, std::string_view softwareRevision);

} // namespace moduleupdater
