#include "moduleupdater/core/ZD_Socket.h"

#include "platform/net/TcpListener.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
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

namespace moduleupdater {
namespace {

// A reply of the old connection that the receive thread read just before a reconnect is dropped, not
// stored in the ring that the new connection's replies go to.
TEST(ZD_Socket, BytesOfAnOldConnectionNeverReachTheNewOne)
{
    int error = 0;
    net::TcpListener first = net::TcpListener::listen("127.0.0.1", 0, 1, &error);
    net::TcpListener second = net::TcpListener::listen("127.0.0.1", 0, 1, &error);
    ASSERT_TRUE(first.valid() && second.valid());

    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool release = false;
    ZD_Socket socket(256);
    socket.SetBeforeStoreHook([&] {
        std::unique_lock lock(mutex);
        if (release)
            return;
        held = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    });
    ASSERT_EQ(socket.Connect("127.0.0.1", first.port(), 5), ZD_Socket::kConnected);
    net::TcpSocket oldPeer = first.accept(std::chrono::seconds(5), nullptr, &error);
    ASSERT_TRUE(oldPeer.valid());
    const std::uint8_t stale[] = {0xAA, 0xAA, 0xAA};
    ASSERT_EQ(oldPeer.writeAll(stale, sizeof stale, std::chrono::seconds(5)).status, net::IoResult::Status::Ok);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return held; }));
    }

    // The receive thread now holds the old bytes; reconnect under it.
    ASSERT_EQ(socket.Disconnect(), 0);
    ASSERT_EQ(socket.Connect("127.0.0.1", second.port(), 5), ZD_Socket::kConnected);
    net::TcpSocket newPeer = second.accept(std::chrono::seconds(5), nullptr, &error);
    ASSERT_TRUE(newPeer.valid());
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();

    const std::uint8_t fresh[] = {0x01, 0x02};
    ASSERT_EQ(newPeer.writeAll(fresh, sizeof fresh, std::chrono::seconds(5)).status, net::IoResult::Status::Ok);
    std::vector<std::uint8_t> received;
    for (int pass = 0; pass < 200 && received.size() < sizeof fresh; ++pass) {
        std::uint8_t chunk[8];
        const std::size_t taken = socket.Read(chunk, sizeof chunk, std::chrono::milliseconds(50));
        received.insert(received.end(), chunk, chunk + taken);
    }
    EXPECT_EQ(received, (std::vector<std::uint8_t> {0x01, 0x02}));
    socket.Disconnect();
}

} // namespace
} // namespace moduleupdater
