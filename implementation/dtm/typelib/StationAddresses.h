#pragma once
// The PROFIBUS station addresses the DTM and its controls work with.
#include <cstdint>

namespace osmarel {
// Station addresses lie in 0..126.
inline constexpr int32_t g_highestStationAddress = 126;
// A scan range may end one higher: the scan keeps one station flag per address 0..127.
inline constexpr int32_t g_highestScanAddress = g_highestStationAddress + 1;
} // namespace osmarel
