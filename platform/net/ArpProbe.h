#pragma once
// Asks whether a host on a directly attached IPv4 network answers for an address, and with which
// hardware address.
//
// Two ways, chosen per call: with CAP_NET_RAW an ARP request goes out of a packet socket on the
// interface whose network holds the address and the answer is read straight from the wire. Without
// that right the kernel is made to resolve the address (one UDP datagram to the discard port) and its
// neighbour table (/proc/net/arp) is read until the entry is complete or the time-out passes; that is
// slower and may take an entry the kernel already held as an answer.
#include <array>
#include <chrono>
#include <cstdint>

namespace net {

enum class ArpMethod { PacketSocket, NeighbourTable };

struct ArpProbeResult {
    // 0 a host answered; -1 no answer or no way to ask (no interface holds the address, no socket);
    // -4 an answer whose hardware address is not 6 bytes long.
    int code = -1;
    std::array<std::uint8_t, 6> hardwareAddress {};
    ArpMethod method = ArpMethod::PacketSocket;
};

// target in host order. An address of this machine counts as answered with its own interface's
// hardware address (the kernel does not answer its own requests).
ArpProbeResult probeArp(std::uint32_t target, std::chrono::milliseconds timeout);

// The hardware address of an ARP reply from target to sender in an ARP packet (without the link
// header); the code as in ArpProbeResult, 1 when the packet is not that reply.
int parseArpReply(const std::uint8_t* packet, std::size_t size, std::uint32_t target,
    std::array<std::uint8_t, 6>* hardwareAddress);

} // namespace net
