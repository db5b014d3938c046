#pragma once
// One discovery socket: it sends broadcasts to the devices' port and receives their replies on its
// own thread into a queue the window empties.
//
// A socket bound to an adapter's address sends its broadcast out of that adapter, but on Linux it
// receives only datagrams sent to that address, not replies the devices broadcast. So beside it each
// object keeps a second socket on any address and the same port that takes, from all broadcasts
// arriving, only those that came in through its own adapter (the arrival interface from IP_PKTINFO).
// Without a local address one socket on any address does both.
#include "discovery/base/BaseThread.h"
#include "discovery/core/DiscoveryProtocol.h"
#include "discovery/core/UdpMessage.h"
#include "platform/net/UdpSocket.h"
#include "platform/net/Waker.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace discovery {

class UdpBroadcastClass : public BaseThread {
public:
    // localAddress: the dotted address of the adapter to bind, or null (or no address) for any.
    // broadcastTarget (host order) is where SendBroadcast goes; tests on loopback aim it elsewhere.
    UdpBroadcastClass(std::uint16_t port, const char* localAddress, std::uint32_t broadcastTarget = kLimitedBroadcast);
    ~UdpBroadcastClass() override;

    // -1 when no socket could be opened.
    int Socket() const { return socket_.valid() ? socket_.fd() : -1; }
    std::uint16_t Port() const { return port_; }

    // True when the whole datagram was handed to the network; length 0 or less means strlen(data).
    bool SendBroadcast(const char* data, int length);
    bool SendTest();
    // Moves every queued datagram, oldest first, to the end of list; the list's size afterwards, or
    // -1 without a list.
    int TakeMessages(std::vector<UdpMessage>* list);
    // Datagrams dropped because the queue was full.
    std::uint64_t DroppedMessages() const { return dropped_.load(); }
    void SetQueueLimit(std::size_t limit);

    // The socket on port, bound to localAddress (any when null or not an address), or an invalid
    // socket.
    static net::UdpSocket OpenBroadcastSocket(std::uint16_t port, const char* localAddress);

protected:
    void Execute() override;

private:
    void receiveFrom(net::UdpSocket& socket, bool broadcastOnly);

    const std::uint16_t port_;
    const std::uint32_t broadcastTarget_;
    net::UdpSocket socket_;
    net::UdpSocket broadcastSocket_; // any address; kept only with a local address
    int adapterInterface_ = 0;
    std::uint32_t adapterBroadcast_ = kLimitedBroadcast;
    net::Waker waker_;
    std::mutex queueMutex_;
    std::deque<UdpMessage> queue_;
    std::size_t queueLimit_ = kMessageQueueLimit;
    std::atomic<std::uint64_t> dropped_ {0};
};

} // namespace discovery
