#pragma once
// One picked device as the discovery window hands it out and the library exports return it: a
// zero-terminated address text (the device's IP address) and the port chosen by the port kind. The
// layout is fixed (packed, 1026 bytes): host programs index arrays of it.
#include <cstddef>
#include <cstdint>

namespace discovery {

inline constexpr std::size_t kAddressInfoTextSize = 1024;

#pragma pack(push, 1)
struct ZanDrolixAddressInfo {
    char Address[kAddressInfoTextSize];
    std::uint16_t Port;
};
#pragma pack(pop)
static_assert(sizeof(ZanDrolixAddressInfo) == 1026);

// Which port of a device is shown and handed out.
inline constexpr int kPortKindHttp = 0;
inline constexpr int kPortKindXwkip = 1;
inline constexpr int kPortKind38888 = 2;

} // namespace discovery
