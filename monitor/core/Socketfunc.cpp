/*
 * Opens an IPv4 TCP connection within a time limit, once for a blocking caller and once as a
 * coroutine. Both variants resolve the name, start the connection without waiting and then loop
 * while the result is ETIMEDOUT, polling for writability in slices from sliceLeft.
 * connectionOutcome turns writability into success or an error code, and connected applies the
 * keep-alive times before the socket is handed over. A failure comes back as an empty socket
 * without its reason.
 */
#include "monitor/core/Socketfunc.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace monitor {

namespace {
// Upper bound of a single wait in both variants; without a waker it is also how late an abort can
// be noticed during the wait.
constexpr int AbortSliceMs = 1000;

// The first IPv4 address of the name, or nothing.
std::optional<net::SocketAddress> resolveIpv4(const std::string& address, std::uint16_t port)
{
    const net::ResolveResult resolved = net::resolveTcp(address, port);
    const auto ipv4 = std::find_if(resolved.addresses.begin(), resolved.addresses.end(),
                                   [](const net::SocketAddress& a) { return a.family() == AF_INET; });
    if (ipv4 == resolved.addresses.end())
        return std::nullopt;
    return *ipv4;
}

// Starts a connection without waiting: 0 connected, ETIMEDOUT still under way, else it failed.
int startConnection(const net::SocketAddress& address, net::TcpSocket& socket)
{
    int error = 0;
    socket = net::TcpSocket::open(AF_INET, &error);
    // An open that failed without an error code must not return 0, which the callers read as
    // connected.
    if (!socket.valid())
        return error != 0 ? error : EBADF;
    return socket.connect(address, net::Timeout(0));
}

// After the socket became writable: the connection's outcome, 0 when it stands.
int connectionOutcome(const net::TcpSocket& socket)
{
    int soError = 0;
    socklen_t length = sizeof soError;
    // A refused connection makes the socket writable too, so SO_ERROR has to tell success from
    // failure.
    if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &soError, &length) != 0)
        return errno != 0 ? errno : EBADF;
    return soError;
}

net::TcpSocket connected(net::TcpSocket socket, int keepAliveTimeMs, int keepAliveIntervalMs)
{
    socket.setKeepAlive(true);
    socket.setKeepAliveTimes(std::chrono::milliseconds(keepAliveTimeMs), std::chrono::milliseconds(keepAliveIntervalMs));
    return socket;
}

// With a timeoutMs of 2500 and full waits the slices are 1000, 1000 and about 500; after that 0
// tells the caller to give up.
int sliceLeft(std::chrono::steady_clock::time_point start, int timeoutMs)
{
    const auto used =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (used >= timeoutMs)
        return 0;
    return static_cast<int>(std::min<long long>(AbortSliceMs, timeoutMs - used));
}

} // namespace

net::TcpSocket ConnectWithTimeout(const char* address, std::uint16_t port, const std::atomic<bool>* abort,
                                  int timeoutMs, int keepAliveTimeMs, int keepAliveIntervalMs,
                                  const net::Waker* waker)
{
    if (!address || !*address)
        return {};
    const std::optional<net::SocketAddress> target = resolveIpv4(address, port);
    if (!target)
        return {};
    net::TcpSocket socket;
    // Start the connection without waiting; then wait for it in slices so the abort flag is heard.
    int result = startConnection(*target, socket);
    // The clock starts after the lookup, so time spent resolving the name is not taken from
    // timeoutMs.
    const auto start = std::chrono::steady_clock::now();
    while (result == ETIMEDOUT) {
        if (abort && abort->load())
            return {};
        const int slice = sliceLeft(start, timeoutMs);
        if (slice <= 0)
            return {};
        const int ready = net::pollOne(socket.fd(), POLLOUT, net::Timeout(slice), waker);
        if (ready < 0)
            return {};
        // Nothing happened in this slice: back to the top, where the abort flag and the remaining
        // time are read again.
        if (ready == 0)
            continue;
        result = connectionOutcome(socket);
    }
    if (result != 0)
        return {};
    return connected(std::move(socket), keepAliveTimeMs, keepAliveIntervalMs);
}

PollTask<net::TcpSocket> ConnectWithTimeout(PollContext& context, std::string address, std::uint16_t port,
                                            int timeoutMs, int keepAliveTimeMs, int keepAliveIntervalMs)
{
    if (address.empty())
        co_return net::TcpSocket{};
    // Filled by the lambda through a reference, which stays valid because the coroutine's frame
    // lives on while it is suspended in co_await.
    std::optional<net::SocketAddress> target;
    in_addr numeric{};
    if (inet_pton(AF_INET, address.c_str(), &numeric) == 1)
        target = resolveIpv4(address, port);
    else // a name lookup may take seconds: not on the loop that polls the other stations
        co_await context.RunOffLoop([&target, &address, port] { target = resolveIpv4(address, port); });
    // A stop may have come during the lookup, so it is read before a socket is opened.
    if (!target || context.StopRequested())
        co_return net::TcpSocket{};
    net::TcpSocket socket;
    int result = startConnection(*target, socket);
    const auto start = std::chrono::steady_clock::now();
    while (result == ETIMEDOUT) {
        const int slice = sliceLeft(start, timeoutMs);
        if (slice <= 0)
            co_return net::TcpSocket{};
        const int ready = co_await context.WaitSocket(socket.fd(), POLLOUT, slice);
        if (ready < 0)
            co_return net::TcpSocket{};
        if (ready == 0)
            continue;
        result = connectionOutcome(socket);
    }
    if (result != 0)
        co_return net::TcpSocket{};
    co_return connected(std::move(socket), keepAliveTimeMs, keepAliveIntervalMs);
}

} // namespace monitor
