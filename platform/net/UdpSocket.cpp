/*
 * Sends and receives IPv4 datagrams on a non-blocking socket, with addresses and ports in host
 * order at the interface and converted next to the system calls. Besides the payload, control
 * messages carry the interface: sending can name the one to use, and receiving reports the arrival
 * interface and the destination address once setPacketInfo() has been turned on. receive() waits
 * and then leaves the reading to receiveNow(), which never waits. The object owns its descriptor,
 * with -1 for none.
 */
#include "platform/net/UdpSocket.h"

#include "platform/net/Waker.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace net {

namespace {

sockaddr_in makeAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in in {};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address);
    return in;
}

bool setIntOption(int fd, int level, int name, int value)
{
    // Taking value as a parameter gives setsockopt() an int whose address it can read.
    return setsockopt(fd, level, name, &value, sizeof value) == 0;
}

} // namespace

UdpSocket::~UdpSocket()
{
    close();
}

// The source is left with -1, so its destructor does not close the descriptor now owned here.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) { }

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UdpSocket UdpSocket::open(int* error)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (error)
        *error = fd < 0 ? errno : 0;
    return UdpSocket(fd);
}

void UdpSocket::close()
{
    // fd_ is already -1 when the system call runs, so a second close() does nothing.
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

bool UdpSocket::setBroadcast(bool on)
{
    return setIntOption(fd_, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0);
}

bool UdpSocket::setReuseAddress(bool on)
{
    return setIntOption(fd_, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}

bool UdpSocket::setReceiveBufferSize(int bytes)
{
    return setIntOption(fd_, SOL_SOCKET, SO_RCVBUF, bytes);
}

bool UdpSocket::setPacketInfo(bool on)
{
    // Without this option the kernel attaches no packet information, and arrivalInterface and
    // destinationAddress keep their initial values.
    return setIntOption(fd_, IPPROTO_IP, IP_PKTINFO, on ? 1 : 0);
}

int UdpSocket::bind(std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in in = makeAddress(address, port);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0)
        return errno;
    return 0;
}

std::uint16_t UdpSocket::localPort() const
{
    sockaddr_in in {};
    socklen_t length = sizeof in;
    // After a bind to port 0 this is the port the kernel picked; 0 means no socket or a failed
    // query.
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &length) != 0)
        return 0;
    return ntohs(in.sin_port);
}

long UdpSocket::sendTo(const void* data, std::size_t size, std::uint32_t address, std::uint16_t port,
    int outgoingInterface)
{
    sockaddr_in to = makeAddress(address, port);
    // iovec has no const form; sendmsg() only reads through the pointer.
    iovec part { const_cast<void*>(data), size };
    msghdr message {};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // CMSG_SPACE includes the padding after the data, while cmsg_len below takes CMSG_LEN, which
    // leaves it out. The alignment is needed because the buffer is accessed as a cmsghdr.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] {};
    // With 0 or less no control message is attached and the routing table picks the interface.
    if (outgoingInterface > 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info {};
        // Only the index is set; the source address stays 0, which leaves its choice to the
        // kernel.
        info.ipi_ifindex = outgoingInterface;
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    ssize_t sent;
    // Only a signal is retried. A full send buffer gives -1 with errno EAGAIN at once, as the
    // socket does not block.
    do {
        sent = sendmsg(fd_, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return static_cast<long>(sent);
}

UdpReceiveResult UdpSocket::receive(void* buffer, std::size_t capacity, Timeout timeout, const Waker* waker)
{
    UdpReceiveResult result;
    // poll() skips a descriptor of -1, and without a waker the count leaves the second entry out
    // anyway.
    pollfd fds[2] = { { fd_, POLLIN, 0 }, { waker ? waker->fd() : -1, POLLIN, 0 } };
    const int ready = poll(fds, waker ? 2 : 1, static_cast<int>(timeout.count()));
    if (ready < 0) {
        // A signal ends the wait early and is reported as TimedOut; error then holds EINTR instead
        // of ETIMEDOUT.
        result.status = errno == EINTR ? UdpReceiveResult::Status::TimedOut : UdpReceiveResult::Status::Error;
        result.error = errno;
        return result;
    }
    // Checked before the socket, so a wake-up wins over a waiting datagram, which stays queued for
    // the next call.
    if (waker && (fds[1].revents & POLLIN)) {
        result.status = UdpReceiveResult::Status::WokenUp;
        return result;
    }
    if (ready == 0) {
        result.status = UdpReceiveResult::Status::TimedOut;
        result.error = ETIMEDOUT;
        return result;
    }
    return receiveNow(buffer, capacity);
}

UdpReceiveResult UdpSocket::receiveNow(void* buffer, std::size_t capacity)
{
    UdpReceiveResult result;
    sockaddr_in from {};
    iovec part { buffer, capacity };
    // The extra 64 bytes leave room for other control messages beside the packet information.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo)) + 64] {};
    msghdr message {};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do {
        got = recvmsg(fd_, &message, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        result.error = errno;
        // An empty queue counts as TimedOut with error EAGAIN, so a caller draining the socket can
        // stop there.
        result.status = (errno == EAGAIN || errno == EWOULDBLOCK) ? UdpReceiveResult::Status::TimedOut
                                                                  : UdpReceiveResult::Status::Error;
        return result;
    }
    // A count of 0 with status Ok is an empty datagram, not an end of stream as with TCP.
    result.count = static_cast<std::size_t>(got);
    // A datagram larger than capacity loses its tail for good; count covers only the bytes stored.
    result.truncated = (message.msg_flags & MSG_TRUNC) != 0;
    if (message.msg_namelen >= sizeof from && from.sin_family == AF_INET) {
        result.senderAddress = ntohl(from.sin_addr.s_addr);
        result.senderPort = ntohs(from.sin_port);
    }
    // Walks all control messages and skips those of another kind or too short to hold the
    // structure.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO
            && header->cmsg_len >= CMSG_LEN(sizeof(in_pktinfo))) {
            in_pktinfo info;
            // Copied out because the data in a control message need not be aligned for in_pktinfo.
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            result.arrivalInterface = info.ipi_ifindex;
            // ipi_addr is the destination from the packet's header, so a broadcast can be told
            // from a datagram sent to this host's own address.
            result.destinationAddress = ntohl(info.ipi_addr.s_addr);
        }
    }
    return result;
}

} // namespace net
