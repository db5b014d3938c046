#pragma once
// The question the free-address search asks of one address: does a host answer ARP for it? Tests
// hand the search a prober of their own; the program uses ArpAddressProber.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace discovery {

class AddressProber {
public:
    virtual ~AddressProber() = default;
    // 0 a host answered (its hardware address stored); -1 the request failed or nobody answered;
    // -4 the answer's hardware address is not 6 bytes long. address in host order.
    virtual int Request(std::uint32_t address, std::array<std::uint8_t, 6>* hardwareAddress) = 0;
};

// ARP through the network layer: a raw packet socket when the process may open one, otherwise the
// kernel's neighbour table (see platform/net/ArpProbe.h).
class ArpAddressProber final : public AddressProber {
public:
    explicit ArpAddressProber(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) : timeout_(timeout) { }
    int Request(std::uint32_t address, std::array<std::uint8_t, 6>* hardwareAddress) override;

private:
    std::chrono::milliseconds timeout_;
};

// 1 when the text is no address or its last byte is 255, 2 when its last byte is 0 (both not
// probed); otherwise the prober's answer. hardwareAddress may be null.
int ProbeAddress(AddressProber& prober, const std::string& address, std::array<std::uint8_t, 6>* hardwareAddress);

} // namespace discovery
