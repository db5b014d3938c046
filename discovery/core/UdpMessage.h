#pragma once
// One received datagram as the receive thread queues it.
#include "discovery/core/DiscoveryProtocol.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace discovery {

struct UdpMessage {
    std::uint32_t SenderAddress = 0; // host order
    std::uint16_t SenderPort = 0;
    std::array<char, kMessageDataSize> Data {}; // the datagram bytes, then zero bytes
    std::int32_t Length = 0;                    // 1 to 1499

    std::string_view Text() const { return std::string_view(Data.data(), static_cast<std::size_t>(Length)); }
};

} // namespace discovery
