#pragma once
// A TCP stream socket owned by one object. The descriptor is non-blocking; every read, write and
// connect waits in poll() with a time-out and, optionally, a Waker that cuts the wait short.
#include "platform/net/SocketAddress.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace net {

class Waker;

// A time-out below zero waits without limit; pass a Waker then, so the wait can still be ended.
using Timeout = std::chrono::milliseconds;
inline constexpr Timeout kNoTimeout {-1};

struct IoResult {
    enum class Status { Ok, Closed, TimedOut, WokenUp, Error };
    Status status = Status::Ok;
    std::size_t count = 0; // bytes moved, also when the call ended otherwise
    int error = 0;         // errno for Error, ETIMEDOUT for TimedOut
};

class TcpSocket {
public:
    TcpSocket() = default;
    explicit TcpSocket(int fd);
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // A fresh socket of the family; invalid with *error set (errno) on failure.
    static TcpSocket open(int family, int* error);

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // 0 when connected, else the errno (ETIMEDOUT after the time-out, ECANCELED when woken).
    int connect(const SocketAddress& address, Timeout timeout, const Waker* waker = nullptr);

    // Each returns false (errno kept) when the option cannot be set.
    bool setReceiveBufferSize(int bytes);
    bool setSendBufferSize(int bytes);
    bool setNoDelay(bool on);
    // Keep-alive probing: the first probe after idle of silence, then one every interval. The
    // kernel counts in whole seconds, so both are rounded up to at least one second.
    bool setKeepAlive(bool on);
    bool setKeepAliveTimes(std::chrono::milliseconds idle, std::chrono::milliseconds interval);

    // Reads what is there, at most size bytes, waiting for the first byte. Closed when the peer
    // ended the stream.
    IoResult readSome(void* buffer, std::size_t size, Timeout timeout, const Waker* waker = nullptr);
    // Waits until a read would not block (bytes, the end of the stream or an error are there): Ok,
    // TimedOut, WokenUp or Error. For a reader that expects to wait, this saves the read that would
    // only have found nothing.
    IoResult waitReadable(Timeout timeout, const Waker* waker = nullptr);
    // Reads exactly size bytes unless the stream ends, the time-out passes or the waker fires.
    IoResult readAll(void* buffer, std::size_t size, Timeout timeout, const Waker* waker = nullptr);
    // Writes all bytes, waiting for room as needed, within the time-out as a whole.
    IoResult writeAll(const void* data, std::size_t size, Timeout timeout, const Waker* waker = nullptr);

    // 0 or the errno of shutdown().
    int shutdownSend();
    int shutdownBoth();
    void close();

    SocketAddress localAddress() const;
    SocketAddress peerAddress() const;

private:
    int fd_ = -1;
};

// Waits until fd has one of events or the waker fires. Returns the revents of fd, 0 on time-out,
// -1 when woken up, -2 on a poll error (errno kept).
int pollOne(int fd, short events, Timeout timeout, const Waker* waker);

} // namespace net
