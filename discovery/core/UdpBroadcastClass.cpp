/*
 * Opens the UDP sockets for one port, sends broadcasts on the caller's thread and receives on the
 * object's own thread. The constructor prepares the sockets and then lets the thread run; Execute
 * waits in poll and passes each readable socket to receiveFrom, which filters datagrams and queues
 * them until TakeMessages collects them. The queue and its limit are shared between threads under
 * queueMutex_. The sockets and adapter values are not locked: they are set before Resume, and the
 * destructor closes the sockets only after the join.
 */
#include "discovery/core/UdpBroadcastClass.h"

#include "platform/net/Ipv4Text.h"
#include "platform/net/LocalInterfaces.h"

#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>

namespace discovery {

namespace {

// Null and text that is no address both give an empty result, so each caller decides what a
// missing address means.
std::optional<std::uint32_t> bindAddressOf(const char* localAddress)
{
    if (!localAddress)
        return std::nullopt;
    return net::parseDottedQuad(localAddress);
}

} // namespace

// Any failing step yields the default, invalid socket, so a caller never gets one that is only
// half set up.
net::UdpSocket UdpBroadcastClass::OpenBroadcastSocket(std::uint16_t port, const char* localAddress)
{
    if (port == 0)
        return {};
    int error = 0;
    net::UdpSocket socket = net::UdpSocket::open(&error);
    if (!socket.valid())
        return {};
    // Reuse lets the adapter sockets and the any-address sockets share the port.
    if (!socket.setBroadcast(true) || !socket.setReuseAddress(true)
        || !socket.setReceiveBufferSize(kSocketReceiveBuffer))
        return {};
    // Bind comes after the options because address reuse must be in force when the port is
    // claimed.
    if (socket.bind(bindAddressOf(localAddress).value_or(INADDR_ANY), port) != 0)
        return {};
    return socket;
}

UdpBroadcastClass::UdpBroadcastClass(std::uint16_t port, const char* localAddress, std::uint32_t broadcastTarget)
    : BaseThread(true), port_(port), broadcastTarget_(broadcastTarget)
{
    socket_ = OpenBroadcastSocket(port, localAddress);
    const auto adapter = bindAddressOf(localAddress);
    if (socket_.valid() && adapter && *adapter != INADDR_ANY) {
        for (const net::LocalInterface& item : net::listLocalInterfaces(true)) {
            if (item.address == *adapter) {
                adapterInterface_ = static_cast<int>(item.index);
                adapterBroadcast_ = item.address | ~item.netmask;
            }
        }
        // Linux numbers interfaces from 1, so 0 still means that no interface has this address.
        if (adapterInterface_ > 0) {
            broadcastSocket_ = OpenBroadcastSocket(port, nullptr);
            // Without packet info receiveFrom could not tell through which adapter a broadcast
            // came, so the socket is given up.
            if (broadcastSocket_.valid() && !broadcastSocket_.setPacketInfo(true))
                broadcastSocket_.close();
        }
    }
    Resume();
}

UdpBroadcastClass::~UdpBroadcastClass()
{
    // The receive loop waits in poll(); the waker ends the wait at once.
    Terminated = true;
    waker_.wake();
    StopAndWait();
    Join();
    // Closed only now because the receive loop polls these descriptors until the thread has ended.
    socket_.close();
    broadcastSocket_.close();
}

bool UdpBroadcastClass::SendBroadcast(const char* data, int length)
{
    if (!data || !socket_.valid())
        return false;
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : std::strlen(data);
    if (size == 0)
        return false;
    return socket_.sendTo(data, size, broadcastTarget_, port_) == static_cast<long>(size);
}

bool UdpBroadcastClass::SendTest()
{
    if (!socket_.valid())
        return false;
    return SendBroadcast(kTestDatagram, 0);
}

int UdpBroadcastClass::TakeMessages(std::vector<UdpMessage>* list)
{
    if (!list)
        return -1;
    std::lock_guard lock(queueMutex_);
    for (UdpMessage& message : queue_)
        list->push_back(std::move(message));
    // Cleared under the same lock as the moves, so no message can be queued in between and lost.
    queue_.clear();
    return static_cast<int>(list->size());
}

void UdpBroadcastClass::SetQueueLimit(std::size_t limit)
{
    std::lock_guard lock(queueMutex_);
    // A lower limit removes nothing already queued; it only keeps new messages out until the queue
    // has shrunk below it.
    queueLimit_ = limit;
}

void UdpBroadcastClass::Execute()
{
    if (!socket_.valid()) {
        Finished = true;
        return;
    }
    while (!Terminated) {
        pollfd fds[3] = { { waker_.fd(), POLLIN, 0 }, { socket_.fd(), POLLIN, 0 }, { broadcastSocket_.fd(), POLLIN, 0 } };
        const nfds_t count = broadcastSocket_.valid() ? 3 : 2;
        const int ready = poll(fds, count, static_cast<int>(kReceivePollInterval.count()));
        // A timeout, a poll error and a wake-up all lead back to the check of Terminated.
        if (ready <= 0 || (fds[0].revents & POLLIN))
            continue;
        if (fds[1].revents & POLLIN)
            receiveFrom(socket_, false);
        if (count == 3 && (fds[2].revents & POLLIN))
            receiveFrom(broadcastSocket_, true);
    }
    Finished = true;
}

void UdpBroadcastClass::receiveFrom(net::UdpSocket& socket, bool broadcastOnly)
{
    UdpMessage message;
    // One byte more than a datagram may have, so that a longer one shows as cut and is left out.
    const net::UdpReceiveResult got = socket.receiveNow(message.Data.data(), kMaxDatagram + 1);
    if (got.status != net::UdpReceiveResult::Status::Ok || got.count < 1 || got.truncated || got.count > kMaxDatagram)
        return;
    if (broadcastOnly && got.arrivalInterface != adapterInterface_)
        return;
    // The adapter's own socket takes datagrams sent to its address; here only broadcasts count.
    if (broadcastOnly && got.destinationAddress != kLimitedBroadcast && got.destinationAddress != adapterBroadcast_)
        return;
    message.SenderAddress = got.senderAddress;
    message.SenderPort = got.senderPort;
    message.Length = static_cast<std::int32_t>(got.count);
    std::fill(message.Data.begin() + static_cast<std::ptrdiff_t>(got.count), message.Data.end(), '\0');
    std::lock_guard lock(queueMutex_);
    // When full, the queued messages stay and the new one is dropped; a limit of 0 drops every
    // datagram.
    if (queue_.size() >= queueLimit_) {
        ++dropped_;
        return;
    }
    queue_.push_back(std::move(message));
}

} // namespace discovery
