/*
 * Checks how addresses are read from outside data: dotted text to a number and back, and ARP
 * packets to a hardware address. Both tests pass fixed data to plain functions, so they need no
 * network. The ARP test begins with a complete reply and then varies the host asked for, the
 * operation, the length and the size of the hardware address.
 */
#include "platform/net/ArpProbe.h"
#include "platform/net/Ipv4Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

TEST(Ipv4Text, OnlyFourDecimalPartsAreAnAddress)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> address;
    };
    const Case cases[] = {
        {"192.168.1.20", 0xC0A80114u},
        {" \t10.0.0.1 ", 0x0A000001u},
        {"192.168.001.010", 0xC0A8010Au}, // leading zeros are decimal, not octal
        {"0.0.0.0", 0u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"256.0.0.1", std::nullopt},
        {"10.1", std::nullopt},
        {"10.0.0", std::nullopt},
        {"10.0.0.1.5", std::nullopt},
        {"10..0.1", std::nullopt},
        {"0x0A.0.0.1", std::nullopt},
        {"1.2.3.0004", std::nullopt},
        {"1.2.3.4x", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(net::parseDottedQuad(c.text), c.address);
    }
    EXPECT_EQ(net::formatDottedQuad(0xC0A8010Au), "192.168.1.10");
}

// An ARP reply from 10.0.0.7 (hardware 02:00:00:00:00:07) to 10.0.0.1.
std::vector<std::uint8_t> arpReply()
{
    // Eight header bytes come first, with the address lengths 6 and 4 at offsets 4 and 5 and the
    // operation, 2 for a reply, at 6 and 7. The sender's hardware address follows at 8 and its
    // IPv4 address at 14, ending at 18.
    return {0x00, 0x01, 0x08, 0x00, 6, 4, 0x00, 0x02,
        0x02, 0x00, 0x00, 0x00, 0x00, 0x07, 10, 0, 0, 7,
        0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 10, 0, 0, 1};
}

TEST(ArpProbe, OnlyTheTargetsWholeReplyGivesAHardwareAddress)
{
    constexpr std::uint32_t target = 0x0A000007u;
    std::array<std::uint8_t, 6> hardware {};
    const std::vector<std::uint8_t> reply = arpReply();
    ASSERT_EQ(net::parseArpReply(reply.data(), reply.size(), target, &hardware), 0);
    EXPECT_EQ(hardware, (std::array<std::uint8_t, 6> {0x02, 0x00, 0x00, 0x00, 0x00, 0x07}));

    EXPECT_EQ(net::parseArpReply(reply.data(), reply.size(), 0x0A000008u, &hardware), 1) << "another host's reply";
    std::vector<std::uint8_t> request = reply;
    // The low byte of the operation: 1 makes the same packet a request.
    request[7] = 1;
    EXPECT_EQ(net::parseArpReply(request.data(), request.size(), target, &hardware), 1) << "a request";
    // Every length short of the sender's address is not a reply, and nothing past it is read.
    for (std::size_t size = 0; size < 18; ++size)
        EXPECT_EQ(net::parseArpReply(reply.data(), size, target, &hardware), 1) << size;
    // A hardware address of another length moves the sender's protocol address with it.
    const std::vector<std::uint8_t> longHardware = {0x00, 0x01, 0x08, 0x00, 8, 4, 0x00, 0x02,
        1, 2, 3, 4, 5, 6, 7, 8, 10, 0, 0, 7};
    // The sender's IPv4 address starts at 8 + 8 = 16 here, not at 14. It is the target's, yet
    // eight bytes do not fit the six-byte result, so the answer is -4 and not 1.
    EXPECT_EQ(net::parseArpReply(longHardware.data(), longHardware.size(), target, &hardware), -4);
}

} // namespace
