#pragma once
// One resolved socket address (IPv4 or IPv6) and the name resolution that produces them.
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace net {

class SocketAddress {
public:
    SocketAddress();
    SocketAddress(const sockaddr* address, socklen_t length);

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage_); }
    socklen_t length() const { return length_; }
    int family() const { return storage_.ss_family; }
    std::uint16_t port() const;
    // "127.0.0.1:5000" or "[::1]:5000".
    std::string toString() const;

private:
    sockaddr_storage storage_;
    socklen_t length_;
};

struct ResolveResult {
    std::vector<SocketAddress> addresses; // in the order the resolver gave them
    int error = 0;                        // getaddrinfo's code when addresses is empty
    std::string message;
};

// Resolves a host name or address literal for TCP with any address family.
ResolveResult resolveTcp(const std::string& host, std::uint16_t port);

} // namespace net
