// The discovery socket and the client over loopback: the sizes taken, the bounded queue, and a search
// answered by simulated devices that reply to the sender.
#include "discovery/core/DiscoveryClient.h"
#include "discovery/core/UdpBroadcastClass.h"
#include "platform/net/Ipv4Text.h"
#include "discovery/core/tests/SimulatedNetwork.h"
#include "tools/headstation-sim/DiscoveryResponder.h"

#include <gtest/gtest.h>
#include <thread>

using namespace discovery;

namespace {

const std::uint32_t kLoopback = 0x7F000001u;

// Polls for about five seconds until the newest message has the given text. If that never comes it
// returns what it has, leaving it to the caller's checks to fail.
std::vector<UdpMessage> TakeUntil(UdpBroadcastClass& socket, const std::string& last)
{
    std::vector<UdpMessage> messages;
    for (int i = 0; i < 1000; ++i) {
        socket.TakeMessages(&messages);
        if (!messages.empty() && messages.back().Text() == last)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return messages;
}

} // namespace

TEST(UdpBroadcastClass, TakesDatagramsUpTo1499BytesAndItsOwnTest)
{
    const std::uint16_t port = discoverytest::FreeLoopbackPort();
    UdpBroadcastClass socket(port, "127.0.0.1", kLoopback);
    ASSERT_NE(socket.Socket(), -1);
    int error = 0;
    net::UdpSocket sender = net::UdpSocket::open(&error);
    // 1499 bytes is the largest datagram taken. The 1500-byte one is sent successfully but must
    // never show up among the messages.
    const std::string fits(1499, 'a'), tooLong(1500, 'b');
    ASSERT_EQ(sender.sendTo(fits.data(), fits.size(), kLoopback, port), 1499);
    ASSERT_EQ(sender.sendTo(tooLong.data(), tooLong.size(), kLoopback, port), 1500);
    // Sent last as an end marker: once it has arrived, the two datagrams before it have been dealt
    // with.
    ASSERT_TRUE(socket.SendTest());
    const std::vector<UdpMessage> messages = TakeUntil(socket, "DISCOVER-TEST");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Length, 1499);
    EXPECT_EQ(messages[0].Text(), fits);
    // A zero byte follows the payload even at full length, so the text can be read as a C string.
    EXPECT_EQ(messages[0].Data[1499], '\0');
    // The sender's port equals the socket's own port, which shows that the test datagram came from
    // this very socket.
    EXPECT_EQ(messages[1].SenderPort, port);
    EXPECT_EQ(socket.TakeMessages(nullptr), -1);
}

TEST(UdpBroadcastClass, QueueIsBoundedAndCountsWhatItDrops)
{
    const std::uint16_t port = discoverytest::FreeLoopbackPort();
    UdpBroadcastClass socket(port, "127.0.0.1", kLoopback);
    socket.SetQueueLimit(8);
    int error = 0;
    net::UdpSocket sender = net::UdpSocket::open(&error);
    for (int i = 0; i < 20; ++i) {
        const std::string text = "N" + std::to_string(i);
        sender.sendTo(text.data(), text.size(), kLoopback, port);
        // UDP may silently lose datagrams in a burst, and the exact count below needs all 20 to
        // arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Nothing is taken before 12 drops are counted, since emptying the queue early would make room
    // for more: 20 sent less 8 kept leaves 12.
    for (int i = 0; i < 1000 && socket.DroppedMessages() < 12; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(socket.DroppedMessages(), 12u);
    std::vector<UdpMessage> messages;
    EXPECT_EQ(socket.TakeMessages(&messages), 8);
    EXPECT_EQ(messages.front().Text(), "N0"); // the newest are dropped, the oldest kept
}

TEST(UdpBroadcastClass, WithoutASocketNothingIsSent)
{
    // With a null address no socket is opened. Both sends then report failure, while taking
    // messages is still valid and returns 0, unlike the -1 for a null list.
    UdpBroadcastClass socket(0, nullptr);
    EXPECT_EQ(socket.Socket(), -1);
    EXPECT_FALSE(socket.SendTest());
    EXPECT_FALSE(socket.SendBroadcast("x", 0));
    std::vector<UdpMessage> messages;
    EXPECT_EQ(socket.TakeMessages(&messages), 0);
}

TEST(DiscoveryClient, SearchOverLoopbackFindsEveryDevice)
{
    const std::uint16_t port = discoverytest::FreeLoopbackPort();
    headstation::DiscoveryResponder::Options options;
    // The responder uses the same port as the client but another loopback address, so both can be
    // bound at once. Replying to the sender brings the answers straight back to the client without
    // any broadcast.
    options.bindAddress = "127.0.0.2";
    options.port = port;
    options.replyTo = headstation::DiscoveryResponder::ReplyTo::Sender;
    headstation::DiscoveryResponder responder(options);
    for (int n = 1; n <= 3; ++n) {
        headstation::SimulatedDevice device;
        device.serial = std::to_string(n);
        device.mac = "MAC" + std::to_string(n);
        responder.addDevice(device);
    }
    std::string error;
    ASSERT_TRUE(responder.start(&error)) << error;

    LocalAdapter loopback;
    loopback.Address = kLoopback;
    loopback.Mask = 0xFF000000u;
    LocalIpInfo info({ loopback });
    // The client and the device list share this ledger. It is declared before both, so it is
    // destroyed after them.
    ChangeRequestLedger ledger;
    ReplyMemory memory;
    DiscoveryClient::Options clientOptions;
    clientOptions.port = port;
    clientOptions.target = *net::parseDottedQuad("127.0.0.2");
    clientOptions.ledger = &ledger;
    DiscoveryClient client(info, clientOptions);
    ASSERT_EQ(client.SocketCount(), 1u);
    DeviceList list(ledger, memory);
    ASSERT_EQ(client.SendSearch(), kSendOk);
    // Replies arrive on their own time, so the client is drained repeatedly until three rows exist
    // or about five seconds have passed.
    for (int i = 0; i < 1000 && list.Rows().size() < 3; ++i) {
        client.Drain(list);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(list.Rows().size(), 3u);
    EXPECT_EQ(list.Rows()[0].Mac, "MAC1");
    std::string problem;
    // The semicolon separates fields in the protocol, so a name containing one is refused before
    // sending, with an explanation in problem.
    EXPECT_EQ(client.ChangeDeviceName("admin", "MAC1", "a;b", &problem), kSendInvalidInput);
    EXPECT_FALSE(problem.empty());
}
