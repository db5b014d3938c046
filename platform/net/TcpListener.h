#pragma once
// A listening TCP socket, for the simulated devices and for tests: bind to an address and port
// (port 0 picks a free one), then accept connections with a time-out or a wake-up.
#include "platform/net/TcpSocket.h"

#include <cstdint>
#include <string>

namespace net {

class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(TcpListener&& other) noexcept;
    TcpListener& operator=(TcpListener&& other) noexcept;
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // address is a numeric IPv4 or IPv6 literal ("127.0.0.1", "::1"). Invalid with *error (errno,
    // or EINVAL for an address that is not a literal) on failure.
    static TcpListener listen(const std::string& address, std::uint16_t port, int backlog, int* error);

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::uint16_t port() const;
    SocketAddress address() const;

    // The next connection, or an invalid socket after the time-out or the wake-up (*error says which:
    // ETIMEDOUT, ECANCELED, or the errno of accept()).
    TcpSocket accept(Timeout timeout, const Waker* waker = nullptr, int* error = nullptr);

    void close();

private:
    int fd_ = -1;
};

} // namespace net
