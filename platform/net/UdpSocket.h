#pragma once
// An IPv4 UDP socket owned by one object, for broadcast senders and receivers. The descriptor is
// non-blocking; receive() waits in poll() with a time-out and, optionally, a Waker. Addresses are in
// host byte order.
#include "platform/net/TcpSocket.h"

#include <cstddef>
#include <cstdint>

namespace net {

struct UdpReceiveResult {
    enum class Status { Ok, TimedOut, WokenUp, Error };
    Status status = Status::Ok;
    std::size_t count = 0;           // bytes stored
    bool truncated = false;          // the datagram was longer than the buffer; count is not its size
    std::uint32_t senderAddress = 0;
    std::uint16_t senderPort = 0;
    // With packet information switched on: the interface the datagram arrived on and the address it
    // was sent to (a broadcast address or one of ours); 0 when unknown.
    int arrivalInterface = 0;
    std::uint32_t destinationAddress = 0;
    int error = 0;
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // A fresh socket; invalid with *error set (errno) on failure.
    static UdpSocket open(int* error);

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

    // Each returns false (errno kept) when the option cannot be set.
    bool setBroadcast(bool on);
    bool setReuseAddress(bool on);
    bool setReceiveBufferSize(int bytes);
    bool setPacketInfo(bool on);

    // 0 when bound, else the errno. Port 0 picks a free port.
    int bind(std::uint32_t address, std::uint16_t port);
    // The bound port, 0 when unbound.
    std::uint16_t localPort() const;

    // The number of bytes handed to the network, -1 with errno on failure. A non-zero
    // outgoingInterface sends through that interface whatever the routes say.
    long sendTo(const void* data, std::size_t size, std::uint32_t address, std::uint16_t port,
        int outgoingInterface = 0);

    // One datagram of at most capacity bytes, waiting up to the time-out for it.
    UdpReceiveResult receive(void* buffer, std::size_t capacity, Timeout timeout, const Waker* waker = nullptr);
    // One datagram if one is waiting; TimedOut when none is.
    UdpReceiveResult receiveNow(void* buffer, std::size_t capacity);

private:
    explicit UdpSocket(int fd) : fd_(fd) { }
    int fd_ = -1;
};

} // namespace net
