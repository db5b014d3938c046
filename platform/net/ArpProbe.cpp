/*
 * Finds the hardware address behind an IPv4 address on a directly attached network. A target that
 * is one of the machine's own addresses is answered from the interface list; otherwise an
 * interface on the target's subnet is chosen and an ARP request is broadcast through a packet
 * socket. If opening that socket is refused for lack of permission, a UDP datagram makes the
 * kernel resolve the address and its neighbour table is polled instead. Both routes run against a
 * steady-clock deadline, and a result whose code was never set keeps the default from its type.
 */
#include "platform/net/ArpProbe.h"

#include "platform/net/Ipv4Text.h"
#include "platform/net/LocalInterfaces.h"
#include "platform/net/UdpSocket.h"
#include "platform/win32/ByteReader.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fstream>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace net {

namespace {

constexpr std::uint16_t kHardwareEthernet = 1;
constexpr std::uint16_t kProtocolIpv4 = 0x0800;
constexpr std::uint16_t kOperationRequest = 1;
constexpr std::uint16_t kOperationReply = 2;
constexpr std::uint16_t kDiscardPort = 9;
constexpr auto kNeighbourPollInterval = std::chrono::milliseconds(20);

using Clock = std::chrono::steady_clock;

// Owns one file descriptor and closes it on every return path. Copying is deleted because two
// owners would close the same number twice; a negative value, from a failed open, is held but not
// closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) { }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void putU16be(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value & 0xFF);
}

// Writes the most significant byte first, as ARP expects: 0x0A000105 becomes 0A 00 01 05.
void putU32be(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>((value >> (24 - 8 * i)) & 0xFF);
}

// Clamped at zero because poll treats a negative timeout as wait forever. Fractions are cut off,
// so 0.6 ms left counts as 0 and ends the wait.
int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// nullopt when no packet socket may be opened; the caller then falls back to the neighbour table.
std::optional<ArpProbeResult> probeWithPacketSocket(const LocalInterface& via, std::uint32_t target,
    std::chrono::milliseconds timeout)
{
    ArpProbeResult result;
    result.method = ArpMethod::PacketSocket;
    // SOCK_DGRAM leaves the link header to the kernel, so both the request and the received
    // packets start at the ARP header.
    Descriptor fd(socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, htons(ETH_P_ARP)));
    if (fd.get() < 0) {
        // errno is read here, before leaving the scope runs close, which could change it.
        if (errno == EPERM || errno == EACCES)
            return std::nullopt;
        return result;
    }
    sockaddr_ll link {};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_ARP);
    link.sll_ifindex = static_cast<int>(via.index);
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&link), sizeof link) != 0)
        return result;

    // The 28 bytes are an 8-byte header, then sender hardware (8) and IPv4 (14) addresses, then
    // target hardware (18) and IPv4 (24). Bytes 18 to 23 stay zero because that address is what is
    // being asked for.
    std::uint8_t request[28] {};
    putU16be(request, kHardwareEthernet);
    putU16be(request + 2, kProtocolIpv4);
    request[4] = 6;
    request[5] = 4;
    putU16be(request + 6, kOperationRequest);
    std::copy(via.hardwareAddress.begin(), via.hardwareAddress.end(), request + 8);
    putU32be(request + 14, via.address);
    putU32be(request + 24, target);
    sockaddr_ll to = link;
    to.sll_halen = 6;
    std::fill(to.sll_addr, to.sll_addr + 6, 0xFF);
    if (sendto(fd.get(), request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)
        != static_cast<ssize_t>(sizeof request))
        return result;

    const auto deadline = Clock::now() + timeout;
    std::uint8_t packet[256];
    for (;;) {
        pollfd wait { fd.get(), POLLIN, 0 };
        const int ready = poll(&wait, 1, millisecondsLeft(deadline));
        // An interrupted poll is not a failure: it falls through to the deadline check and waits
        // again for the remaining time only.
        if (ready < 0 && errno != EINTR)
            return result;
        if (ready > 0) {
            // Every ARP packet on the interface reaches this socket; only the target's reply counts.
            for (;;) {
                const ssize_t got = recv(fd.get(), packet, sizeof packet, MSG_DONTWAIT);
                if (got < 0)
                    break;
                // A positive code means the packet is not the target's reply, so reading goes on
                // until the queue is empty. Zero or a negative code settles the probe.
                const int code = parseArpReply(packet, static_cast<std::size_t>(got), target, &result.hardwareAddress);
                if (code <= 0) {
                    result.code = code;
                    return result;
                }
            }
        }
        if (millisecondsLeft(deadline) == 0)
            return result;
    }
}

// The hardware address of a complete entry for target in the kernel's neighbour table.
bool readNeighbourEntry(std::uint32_t target, std::array<std::uint8_t, 6>* hardwareAddress)
{
    std::ifstream table("/proc/net/arp");
    std::string line;
    std::getline(table, line); // the column titles
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string address, type, flags, hardware;
        if (!(fields >> address >> type >> flags >> hardware))
            continue;
        const auto parsed = parseDottedQuad(address);
        if (!parsed || *parsed != target)
            continue;
        // Base 16 accepts the 0x prefix in the table, so "0x2" gives 2 and passes the mask.
        const unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
        constexpr unsigned long kComplete = 0x2;
        if (!(flagBits & kComplete) || hardware.size() != 17)
            return false;
        // Each pair of digits starts three characters after the last, so i = 2 reads offsets 6 and
        // 7. The end check rejects pairs that are not two hex digits; bytes stored before a
        // rejection remain in the output.
        for (int i = 0; i < 6; ++i) {
            const std::string pair = hardware.substr(static_cast<std::size_t>(i) * 3, 2);
            char* end = nullptr;
            const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
            if (end != pair.c_str() + 2)
                return false;
            (*hardwareAddress)[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
        }
        return true;
    }
    return false;
}

ArpProbeResult probeWithNeighbourTable(std::uint32_t target, std::chrono::milliseconds timeout)
{
    ArpProbeResult result;
    result.method = ArpMethod::NeighbourTable;
    int error = 0;
    UdpSocket socket = UdpSocket::open(&error);
    if (!socket.valid())
        return result;
    const char nothing = 0;
    // The content does not matter: sending to a neighbour makes the kernel resolve its hardware
    // address and fill in the table.
    socket.sendTo(&nothing, 1, target, kDiscardPort);
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Looking before checking the deadline gives even a zero timeout one read of the table.
        if (readNeighbourEntry(target, &result.hardwareAddress)) {
            result.code = 0;
            return result;
        }
        if (millisecondsLeft(deadline) == 0)
            return result;
        // The shorter of the two waits is used, so with 7 ms left it sleeps 7 ms, not 20.
        std::this_thread::sleep_for(std::min(kNeighbourPollInterval, std::chrono::milliseconds(millisecondsLeft(deadline))));
    }
}

} // namespace

// Returns 0 with the address stored, 1 for a packet to ignore, or -4 when the target replied with
// a hardware address that is not 6 bytes long. The output is written only on 0.
int parseArpReply(const std::uint8_t* packet, std::size_t size, std::uint32_t target,
    std::array<std::uint8_t, 6>* hardwareAddress)
{
    const std::span<const std::uint8_t> bytes(packet, size);
    const auto hardwareType = win32::readU16be(bytes, 0);
    const auto protocol = win32::readU16be(bytes, 2);
    const auto hardwareLength = win32::readU8(bytes, 4);
    const auto protocolLength = win32::readU8(bytes, 5);
    const auto operation = win32::readU16be(bytes, 6);
    if (!hardwareType || !protocol || !hardwareLength || !protocolLength || !operation)
        return 1;
    if (*protocol != kProtocolIpv4 || *protocolLength != 4 || *operation != kOperationReply)
        return 1;
    // The sender's IPv4 address follows its hardware address, so its offset depends on that
    // length: 14 for 6 bytes, 16 for 8.
    const std::size_t senderProtocolAt = 8 + *hardwareLength;
    const auto sender = win32::readU32be(bytes, senderProtocolAt);
    if (!sender || *sender != target)
        return 1;
    // Tested after the sender match, so another host's odd reply cannot end the wait for the
    // target.
    if (*hardwareLength != 6)
        return -4;
    for (std::size_t i = 0; i < 6; ++i)
        (*hardwareAddress)[i] = *win32::readU8(bytes, 8 + i);
    return 0;
}

ArpProbeResult probeArp(std::uint32_t target, std::chrono::milliseconds timeout)
{
    ArpProbeResult result;
    const auto interfaces = listLocalInterfaces(false);
    for (const LocalInterface& item : interfaces) {
        if (item.address == target && item.hasHardwareAddress) {
            result.code = 0;
            result.hardwareAddress = item.hardwareAddress;
            return result;
        }
    }
    // ARP does not cross routers, so the interface must share the target's subnet. A zero netmask
    // is excluded because it would make every target match.
    const auto via = std::find_if(interfaces.begin(), interfaces.end(), [&](const LocalInterface& item) {
        return item.up && item.hasHardwareAddress && item.netmask != 0
            && (item.address & item.netmask) == (target & item.netmask);
    });
    if (via == interfaces.end())
        return result;
    // A result comes back even when the request failed or timed out, so those cases do not go on
    // to the neighbour table.
    if (auto direct = probeWithPacketSocket(*via, target, timeout))
        return *direct;
    return probeWithNeighbourTable(target, timeout);
}

} // namespace net
