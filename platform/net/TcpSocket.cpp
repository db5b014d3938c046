/*
 * Does blocking-style TCP input and output on non-blocking descriptors. Reads and writes try the
 * system call first and wait in pollOne() only when it would block, then try again. Loops take
 * their start time once and hand each wait just what is left, so a time-out covers the call as a
 * whole. Results travel as IoResult, whose count stays correct when a transfer stops part-way. The
 * descriptor belongs to one object, and -1 means none.
 */
#include "platform/net/TcpSocket.h"

#include "platform/net/Waker.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left of a time-out that started at start, for poll(); -1 waits without limit.
int remainingMs(Timeout timeout, Clock::time_point start)
{
    // Negative time-outs must stay negative, as poll() takes -1 as endless.
    if (timeout.count() < 0)
        return -1;
    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    const auto left = timeout - used;
    // Never below 0, because a late caller would otherwise turn its expired time-out into an
    // endless wait.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

int secondsRoundedUp(std::chrono::milliseconds ms)
{
    // 1500 ms gives 2 s and 200 ms gives 1 s; 0 or less is raised to 1.
    const auto seconds = (ms.count() + 999) / 1000;
    return seconds < 1 ? 1 : static_cast<int>(seconds);
}

} // namespace

// Stands outside the unnamed namespaces because TcpListener waits through it too. The remaining
// time is worked out anew on each round, so signals do not lengthen the wait.
int pollOne(int fd, short events, Timeout timeout, const Waker* waker)
{
    const auto start = Clock::now();
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {waker != nullptr ? waker->fd() : -1, POLLIN, 0}};
        const int n = poll(fds, waker != nullptr ? 2 : 1, remainingMs(timeout, start));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -2;
        }
        if (n == 0)
            return 0;
        // The waker is looked at first, so a wake-up wins when both descriptors are ready. It is
        // only polled here, not read, so as long as it stays readable it ends later waits too.
        if (waker != nullptr && (fds[1].revents & POLLIN) != 0)
            return -1;
        // May hold POLLERR, POLLHUP or POLLNVAL, which poll() reports unasked. The caller's next
        // system call then brings out the actual error.
        if (fds[0].revents != 0)
            return fds[0].revents;
    }
}

namespace {

// Waits for the socket to be ready for `events`; false with the time-out, wake-up or error in result.
bool waitUntilReady(int fd, short events, Timeout timeout, const Waker* waker, IoResult& result)
{
    const int ready = pollOne(fd, events, timeout, waker);
    if (ready == 0) {
        result.status = IoResult::Status::TimedOut;
        result.error = ETIMEDOUT;
    } else if (ready == -1) {
        // error stays 0 here, so a wake-up is told by the status alone.
        result.status = IoResult::Status::WokenUp;
    } else if (ready == -2) {
        result.status = IoResult::Status::Error;
        result.error = errno;
    }
    // Zero and the negative codes were turned into a status above; only real revents are positive.
    return ready > 0;
}

} // namespace

TcpSocket::TcpSocket(int fd)
    : fd_(fd)
{
}

TcpSocket::~TcpSocket()
{
    close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : fd_(other.fd_)
{
    other.fd_ = -1;
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    if (this != &other) {
        // Releases the descriptor held so far, which would leak if it were overwritten.
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

TcpSocket TcpSocket::open(int family, int* error)
{
    // SOCK_NONBLOCK is what lets the calls below return EAGAIN and leave the waiting to poll();
    // SOCK_CLOEXEC keeps the descriptor out of programs started with exec.
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (error != nullptr)
        *error = fd < 0 ? errno : 0;
    return TcpSocket(fd);
}

int TcpSocket::connect(const SocketAddress& address, Timeout timeout, const Waker* waker)
{
    if (fd_ < 0)
        return EBADF;
    if (::connect(fd_, address.get(), address.length()) == 0)
        return 0;
    // After EINTR the connection attempt goes on in the background just as after EINPROGRESS, so
    // both wait for its outcome.
    if (errno != EINPROGRESS && errno != EINTR)
        return errno;
    const int ready = pollOne(fd_, POLLOUT, timeout, waker);
    // On a time-out or wake-up the socket stays open with the attempt possibly still under way; it
    // ends when the owner closes it.
    if (ready == 0)
        return ETIMEDOUT;
    if (ready == -1)
        return ECANCELED;
    if (ready == -2)
        return errno;
    // Writability only says that the attempt is over. SO_ERROR tells how: 0 when connected,
    // otherwise the reason, such as ECONNREFUSED.
    int soError = 0;
    socklen_t length = sizeof soError;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &length) != 0)
        return errno;
    return soError;
}

bool TcpSocket::setReceiveBufferSize(int bytes)
{
    return setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

bool TcpSocket::setSendBufferSize(int bytes)
{
    return setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

bool TcpSocket::setNoDelay(bool on)
{
    // The option wants an int, not a bool.
    const int value = on ? 1 : 0;
    return setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == 0;
}

bool TcpSocket::setKeepAlive(bool on)
{
    const int value = on ? 1 : 0;
    return setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &value, sizeof value) == 0;
}

bool TcpSocket::setKeepAliveTimes(std::chrono::milliseconds idle, std::chrono::milliseconds interval)
{
    const int idleSeconds = secondsRoundedUp(idle);
    const int intervalSeconds = secondsRoundedUp(interval);
    // Both options are tried before the results are joined, so a failure of the first does not
    // skip the second. Neither turns probing on; setKeepAlive() does that.
    const bool idleSet = setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) == 0;
    const bool intervalSet = setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds) == 0;
    return idleSet && intervalSet;
}

IoResult TcpSocket::readSome(void* buffer, std::size_t size, Timeout timeout, const Waker* waker)
{
    IoResult result;
    if (fd_ < 0) {
        result.status = IoResult::Status::Error;
        result.error = EBADF;
        return result;
    }
    const auto start = Clock::now();
    for (;;) {
        // Reading comes before waiting, so bytes already received are returned even with a
        // time-out of 0 or a waker that has fired.
        const ssize_t got = recv(fd_, buffer, size, 0);
        if (got > 0) {
            result.count = static_cast<std::size_t>(got);
            return result;
        }
        if (got == 0) {
            // recv() also returns 0 when asked for 0 bytes, which must not pass for the end of the
            // stream.
            result.status = size == 0 ? IoResult::Status::Ok : IoResult::Status::Closed;
            return result;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            result.status = IoResult::Status::Error;
            result.error = errno;
            return result;
        }
        // Being ready only leads to another recv(), which may still find nothing and wait again
        // with the time that is left.
        if (!waitUntilReady(fd_, POLLIN, Timeout(remainingMs(timeout, start)), waker, result))
            return result;
    }
}

IoResult TcpSocket::waitReadable(Timeout timeout, const Waker* waker)
{
    IoResult result;
    if (fd_ < 0) {
        result.status = IoResult::Status::Error;
        result.error = EBADF;
        return result;
    }
    // The returned flag is not needed, since result keeps its initial Ok when the socket is ready.
    waitUntilReady(fd_, POLLIN, timeout, waker, result);
    return result;
}

IoResult TcpSocket::readAll(void* buffer, std::size_t size, Timeout timeout, const Waker* waker)
{
    const auto start = Clock::now();
    IoResult total;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (total.count < size) {
        // With size 10 and 4 bytes read, the next call asks for 6 at offset 4. Once the time is up
        // it passes 0, which still takes bytes that are already there.
        IoResult part = readSome(bytes + total.count, size - total.count, Timeout(remainingMs(timeout, start)), waker);
        // Added before the status is checked, so the caller learns how much of the buffer is
        // filled when the stream ends early.
        total.count += part.count;
        if (part.status != IoResult::Status::Ok) {
            total.status = part.status;
            total.error = part.error;
            return total;
        }
    }
    return total;
}

IoResult TcpSocket::writeAll(const void* data, std::size_t size, Timeout timeout, const Waker* waker)
{
    IoResult result;
    if (fd_ < 0) {
        result.status = IoResult::Status::Error;
        result.error = EBADF;
        return result;
    }
    const auto start = Clock::now();
    const auto* bytes = static_cast<const unsigned char*>(data);
    // send() may take only part of the data, so each round goes on at the first unsent byte. With
    // size 0 the loop is skipped and the result is Ok.
    while (result.count < size) {
        // MSG_NOSIGNAL: a peer that has gone must give EPIPE, not end the process.
        const ssize_t sent = send(fd_, bytes + result.count, size - result.count, MSG_NOSIGNAL);
        if (sent > 0) {
            result.count += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            result.status = IoResult::Status::Error;
            result.error = errno;
            return result;
        }
        // Reached when the send buffer is full. After a time-out or wake-up, count tells how many
        // bytes the kernel has already accepted; they cannot be taken back.
        if (!waitUntilReady(fd_, POLLOUT, Timeout(remainingMs(timeout, start)), waker, result))
            return result;
    }
    return result;
}

// Ends only the sending direction: the peer sees the end of the stream while its own data can
// still be read. The descriptor stays open until close().
int TcpSocket::shutdownSend()
{
    return shutdown(fd_, SHUT_WR) == 0 ? 0 : errno;
}

int TcpSocket::shutdownBoth()
{
    return shutdown(fd_, SHUT_RDWR) == 0 ? 0 : errno;
}

void TcpSocket::close()
{
    // The check and the reset to -1 make repeated calls harmless, such as close() followed by the
    // destructor.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

SocketAddress TcpSocket::localAddress() const
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    // Fails on a closed socket, for example, and then gives an empty address with port 0.
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return {};
    return SocketAddress(reinterpret_cast<const sockaddr*>(&storage), length);
}

SocketAddress TcpSocket::peerAddress() const
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return {};
    return SocketAddress(reinterpret_cast<const sockaddr*>(&storage), length);
}

} // namespace net
