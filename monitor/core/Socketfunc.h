#pragma once
// The connection to a head station's data server.
#include "monitor/core/PollingLoop.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/Waker.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace monitor {

// Resolves the name (first IPv4 address), connects without blocking and waits up to timeoutMs for
// the connection, in slices of at most one second after each of which the abort flag is read; the
// waker ends the wait at once. On success keep-alive probing is switched on with the given idle
// time and interval, and the socket stays non-blocking. An invalid socket for a missing or
// unresolvable name, a refused or timed-out connection, or an abort.
net::TcpSocket ConnectWithTimeout(const char* address, std::uint16_t port, const std::atomic<bool>* abort,
                                  int timeoutMs, int keepAliveTimeMs, int keepAliveIntervalMs,
                                  const net::Waker* waker = nullptr);

// The same connection, waiting through the context: a stop ends the wait. A name that is not an
// IPv4 address is looked up off the polling loop.
PollTask<net::TcpSocket> ConnectWithTimeout(PollContext& context, std::string address, std::uint16_t port,
                                            int timeoutMs, int keepAliveTimeMs, int keepAliveIntervalMs);

} // namespace monitor
