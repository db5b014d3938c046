/*
 * Opens a listening socket on a numeric address and hands out accepted connections as TcpSocket
 * objects. The listening descriptor is non-blocking, so accepting means trying first and sleeping
 * in pollOne() only when no connection is queued. The object owns its descriptor, and -1 marks one
 * that owns nothing, as after a move, a failure or a close.
 */
#include "platform/net/TcpListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

TcpListener::~TcpListener()
{
    close();
}

TcpListener::TcpListener(TcpListener&& other) noexcept
    : fd_(other.fd_)
{
    other.fd_ = -1;
}

TcpListener& TcpListener::operator=(TcpListener&& other) noexcept
{
    if (this != &other) {
        // The old descriptor must be closed before it is overwritten, or it would leak.
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

TcpListener TcpListener::listen(const std::string& address, std::uint16_t port, int backlog, int* error)
{
    auto fail = [error](int code) {
        if (error != nullptr)
            *error = code;
        return TcpListener();
    };
    // Zeroed, so for IPv6 the flow information and scope id stay 0.
    sockaddr_storage storage {};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        return fail(EINVAL);
    }
    // Owns the descriptor from here on, so the error returns below close it. The errno passed to
    // fail() is read before that close can change it.
    TcpListener listener;
    listener.fd_ = socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (listener.fd_ < 0)
        return fail(errno);
    const int on = 1;
    // Must come before bind(); it lets a restarted listener take a port whose old connections are
    // still in TIME_WAIT.
    setsockopt(listener.fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // listen() runs only after a successful bind(), so errno belongs to the call that failed.
    if (bind(listener.fd_, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(listener.fd_, backlog) != 0)
        return fail(errno);
    if (error != nullptr)
        *error = 0;
    return listener;
}

// Asks the kernel, so after binding to port 0 this gives the port really chosen. On failure the
// address is empty and port() returns 0.
SocketAddress TcpListener::address() const
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return {};
    return SocketAddress(reinterpret_cast<const sockaddr*>(&storage), length);
}

std::uint16_t TcpListener::port() const
{
    return address().port();
}

TcpSocket TcpListener::accept(Timeout timeout, const Waker* waker, int* error)
{
    auto fail = [error](int code) {
        if (error != nullptr)
            *error = code;
        return TcpSocket();
    };
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Tried before any wait, so a queued connection is returned even with a time-out of 0 or a
        // waker that has fired. The flags are given again because Linux does not pass them on from
        // the listening socket.
        const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            if (error != nullptr)
                *error = 0;
            return TcpSocket(fd);
        }
        // These four are passing conditions: nothing queued, a signal, or a peer that gave up
        // before it was accepted. They lead to another wait.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
            return fail(errno);
        // The time-out covers the whole call: of 500 ms with 120 used, the next wait gets 380. A
        // negative one is passed on unchanged.
        Timeout left = timeout;
        if (timeout.count() >= 0) {
            const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            left = timeout > used ? timeout - used : Timeout(0);
        }
        const int ready = pollOne(fd_, POLLIN, left, waker);
        if (ready == 0)
            return fail(ETIMEDOUT);
        if (ready == -1)
            return fail(ECANCELED);
        if (ready == -2)
            return fail(errno);
    }
}

void TcpListener::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace net
