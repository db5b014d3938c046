#include "monitor/core/Socketfunc.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace monitor {

namespace {
constexpr int AbortSliceMs = 1000;
}

net::TcpSocket ConnectWithTimeout(const char* address, std::uint16_t port, const std::atomic<bool>* abort,
                                  int timeoutMs, int keepAliveTimeMs, int keepAliveIntervalMs,
                                  const net::Waker* waker)
{
    if (!address || !*address)
        return {};
    const net::ResolveResult resolved = net::resolveTcp(address, port);
    const auto ipv4 = std::find_if(resolved.addresses.begin(), resolved.addresses.end(),
                                   [](const net::SocketAddress& a) { return a.family() == AF_INET; });
    if (ipv4 == resolved.addresses.end())
        return {};
    int error = 0;
    net::TcpSocket socket = net::TcpSocket::open(AF_INET, &error);
    if (!socket.valid())
        return {};

    // Start the connection without waiting; then wait for it in slices so the abort flag is heard.
    int result = socket.connect(*ipv4, net::Timeout(0), waker);
    const auto start = std::chrono::steady_clock::now();
    while (result == ETIMEDOUT) {
        if (abort && abort->load())
            return {};
        const auto used =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (used >= timeoutMs)
            return {};
        const int slice = static_cast<int>(std::min<long long>(AbortSliceMs, timeoutMs - used));
        const int ready = net::pollOne(socket.fd(), POLLOUT, net::Timeout(slice), waker);
        if (ready < 0)
            return {};
        if (ready == 0)
            continue;
        int soError = 0;
        socklen_t length = sizeof soError;
        if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &soError, &length) != 0)
            return {};
        result = soError;
    }
    if (result != 0)
        return {};
    socket.setKeepAlive(true);
    socket.setKeepAliveTimes(std::chrono::milliseconds(keepAliveTimeMs), std::chrono::milliseconds(keepAliveIntervalMs));
    return socket;
}

} // namespace monitor
