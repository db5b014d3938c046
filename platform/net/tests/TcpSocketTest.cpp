/*
 * Exercises the TCP sockets, the listener and the resolver on the real network stack, over
 * loopback. Most socket tests start from connectedPair(), which listens, connects and accepts on
 * one thread and hands over both ends. Ports are chosen by the system, so the tests do not depend
 * on a fixed one being free.
 */
#include "platform/net/SocketAddress.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/Waker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using net::IoResult;

// Both ends of one loopback connection, together with the listener that accepted it.
struct Pair {
    net::TcpListener listener;
    net::TcpSocket client;
    net::TcpSocket server;
};

Pair connectedPair()
{
    Pair pair;
    int error = 0;
    // Port 0 lets the system choose; listener.port() then tells the client where to connect.
    pair.listener = net::TcpListener::listen("127.0.0.1", 0, 4, &error);
    EXPECT_EQ(error, 0);
    auto resolved = net::resolveTcp("127.0.0.1", pair.listener.port());
    EXPECT_EQ(resolved.addresses.size(), 1u);
    pair.client = net::TcpSocket::open(resolved.addresses[0].family(), &error);
    EXPECT_EQ(pair.client.connect(resolved.addresses[0], 2000ms), 0);
    // Connecting before accepting works on a single thread because the kernel completes the
    // handshake and queues the connection in the listener's backlog.
    pair.server = pair.listener.accept(2000ms, nullptr, &error);
    EXPECT_TRUE(pair.server.valid()) << error;
    return pair;
}

TEST(TcpSocket, BytesTravelBothWaysAndAnEndedStreamReadsAsClosed)
{
    Pair pair = connectedPair();
    const std::string hello = "hello head station";
    EXPECT_EQ(pair.client.writeAll(hello.data(), hello.size(), 2000ms).count, hello.size());
    std::string got(hello.size(), '\0');
    IoResult read = pair.server.readAll(got.data(), got.size(), 2000ms);
    EXPECT_EQ(read.status, IoResult::Status::Ok);
    EXPECT_EQ(got, hello);

    pair.server.close();
    char byte;
    // All that the server sent has been read by now, so the client sees the end of the stream and
    // not data.
    EXPECT_EQ(pair.client.readSome(&byte, 1, 2000ms).status, IoResult::Status::Closed);
}

TEST(TcpSocket, AReadEndsWithItsTimeOutOrItsWaker)
{
    Pair pair = connectedPair();
    char byte;
    EXPECT_EQ(pair.client.readSome(&byte, 1, 10ms).status, IoResult::Status::TimedOut);

    net::Waker waker;
    // The wake may come before or after the read starts waiting. Either order ends the read,
    // because the waker stays readable until it is cleared, and this matters as the read has no
    // time-out of its own.
    std::thread other([&] { waker.wake(); });
    EXPECT_EQ(pair.client.readSome(&byte, 1, net::kNoTimeout, &waker).status, IoResult::Status::WokenUp);
    other.join();
}

TEST(TcpSocket, ReadAllReportsTheBytesItGotBeforeTheStreamEnded)
{
    Pair pair = connectedPair();
    pair.server.writeAll("abc", 3, 2000ms);
    // Ends the server's sending side only, after the three bytes, so the client gets "abc" and
    // then the end of the stream while its buffer of eight is still short.
    pair.server.shutdownSend();
    char buffer[8];
    IoResult read = pair.client.readAll(buffer, sizeof buffer, 2000ms);
    EXPECT_EQ(read.status, IoResult::Status::Closed);
    EXPECT_EQ(read.count, 3u);
}

TEST(TcpSocket, ConnectToAPortNobodyListensOnIsRefused)
{
    int error = 0;
    net::TcpListener listener = net::TcpListener::listen("127.0.0.1", 0, 1, &error);
    auto address = net::resolveTcp("127.0.0.1", listener.port()).addresses.at(0);
    // The listener served only to obtain a port number that was free a moment ago; once it is
    // closed, a connection to that port is refused.
    listener.close();
    net::TcpSocket socket = net::TcpSocket::open(address.family(), &error);
    EXPECT_EQ(socket.connect(address, 2000ms), ECONNREFUSED);
}

TEST(TcpSocket, OptionsOfTheHeadStationConnectionCanBeSet)
{
    Pair pair = connectedPair();
    EXPECT_TRUE(pair.client.setReceiveBufferSize(8192));
    EXPECT_TRUE(pair.client.setSendBufferSize(8192));
    EXPECT_TRUE(pair.client.setKeepAlive(true));
    EXPECT_TRUE(pair.client.setKeepAliveTimes(5000ms, 1000ms));
}

TEST(Resolver, LiteralsResolveAndEmptyNamesDoNot)
{
    EXPECT_EQ(net::resolveTcp("127.0.0.1", 80).addresses.at(0).toString(), "127.0.0.1:80");
    // An IPv6 address is put in brackets so that its own colons stay apart from the one before the
    // port.
    EXPECT_EQ(net::resolveTcp("::1", 80).addresses.at(0).toString(), "[::1]:80");
    auto none = net::resolveTcp("", 80);
    EXPECT_TRUE(none.addresses.empty());
    EXPECT_NE(none.error, 0);
    EXPECT_FALSE(none.message.empty());
}

TEST(TcpListener, RefusesAnAddressThatIsNotALiteral)
{
    int error = 0;
    EXPECT_FALSE(net::TcpListener::listen("localhost", 0, 1, &error).valid());
    EXPECT_EQ(error, EINVAL);
}

} // namespace
