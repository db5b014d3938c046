#include "moduleupdater/core/ZD_Socket.h"

#include "platform/net/TcpListener.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace moduleupdater {
namespace {

// A ring far smaller than what the peer sends: the receive thread holds back instead of overwriting
// bytes not read yet, and every byte arrives once and in order.
TEST(ZD_Socket, FullRingHoldsTheReceiverBackAndLosesNothing)
{
    int error = 0;
    net::TcpListener listener = net::TcpListener::listen("127.0.0.1", 0, 1, &error);
    ASSERT_TRUE(listener.valid());
    ZD_Socket socket(64);
    ASSERT_EQ(socket.Connect("127.0.0.1", listener.port(), 5), ZD_Socket::kConnected);
    EXPECT_EQ(socket.Connect("127.0.0.1", listener.port(), 5), ZD_Socket::kAlreadyConnected);
    net::TcpSocket peer = listener.accept(std::chrono::seconds(5), nullptr, &error);
    ASSERT_TRUE(peer.valid());

    std::vector<std::uint8_t> sent(5000);
    std::iota(sent.begin(), sent.end(), 0);
    ASSERT_EQ(peer.writeAll(sent.data(), sent.size(), std::chrono::seconds(5)).status, net::IoResult::Status::Ok);

    std::vector<std::uint8_t> received;
    for (int pass = 0; pass < 2000 && received.size() < sent.size(); ++pass) {
        EXPECT_LE(socket.Pending(), 63u);
        std::uint8_t chunk[10];
        const std::size_t taken = socket.Read(chunk, sizeof(chunk), std::chrono::milliseconds(50));
        received.insert(received.end(), chunk, chunk + taken);
    }
    EXPECT_EQ(received, sent);

    // The peer closing ends the connection; a send then fails as not connected.
    peer.close();
    for (int i = 0; i < 200 && socket.IsConnected(); ++i)
        socket.Read(nullptr, 100, std::chrono::milliseconds(10));
    EXPECT_FALSE(socket.IsConnected());
    const std::uint8_t byte = 1;
    EXPECT_EQ(socket.Send(&byte, 1), -1);
    EXPECT_EQ(socket.Disconnect(), -1);
}

TEST(ZD_Socket, ReadWithoutDataReturnsNothingAfterTheWait)
{
    ZD_Socket socket(16);
    std::uint8_t byte = 0;
    EXPECT_EQ(socket.Read(&byte, 1, std::chrono::milliseconds(5)), 0u);
    EXPECT_EQ(socket.Connect("name.invalid", 1, 1), ZD_Socket::kHostNotResolved);
}

} // namespace
} // namespace moduleupdater
