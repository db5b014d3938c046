/*
 * Screens an address text and asks the prober only about addresses whose last byte is neither 0
 * nor 255.
 */
#include "discovery/core/AddressProber.h"

#include "platform/net/ArpProbe.h"
#include "platform/net/Ipv4Text.h"

namespace discovery {

int ArpAddressProber::Request(std::uint32_t address, std::array<std::uint8_t, 6>* hardwareAddress)
{
    const net::ArpProbeResult result = net::probeArp(address, timeout_);
    if (result.code == 0 && hardwareAddress)
        *hardwareAddress = result.hardwareAddress;
    return result.code;
}

int ProbeAddress(AddressProber& prober, const std::string& address, std::array<std::uint8_t, 6>* hardwareAddress)
{
    const auto parsed = net::parseDottedQuad(address);
    // The value is in host order, so the low byte is the last one written: a text ending in .255
    // gives 1.
    if (!parsed || (*parsed & 0xFF) == 255)
        return 1;
    if ((*parsed & 0xFF) == 0)
        return 2;
    // A local buffer leaves the caller's array unchanged unless the code is 0.
    std::array<std::uint8_t, 6> answer {};
    const int code = prober.Request(*parsed, &answer);
    if (code == 0 && hardwareAddress)
        *hardwareAddress = answer;
    return code;
}

} // namespace discovery
