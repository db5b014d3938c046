/*
 * Keeps a socket address of either family in one fixed buffer and turns a host and port into a
 * list of such addresses. The family field inside the buffer decides how the port and the text are
 * read from it. Resolver entries are copied into objects of their own, so the results outlive the
 * resolver's list.
 */
#include "platform/net/SocketAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>

namespace net {

// Zeroed storage reads as AF_UNSPEC, which gives an empty address port 0 and an empty text.
SocketAddress::SocketAddress()
    : length_(0)
{
    std::memset(&storage_, 0, sizeof storage_);
}

SocketAddress::SocketAddress(const sockaddr* address, socklen_t length)
    : SocketAddress()
{
    // A null, empty or oversized address leaves the object empty rather than cut short.
    if (address != nullptr && length > 0 && static_cast<std::size_t>(length) <= sizeof storage_) {
        std::memcpy(&storage_, address, static_cast<std::size_t>(length));
        length_ = length;
    }
}

std::uint16_t SocketAddress::port() const
{
    if (family() == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_port);
    if (family() == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_port);
    return 0;
}

std::string SocketAddress::toString() const
{
    char text[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(port());
    }
    if (family() == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr, text, sizeof text);
        // The brackets keep the port's colon apart from those inside the IPv6 address.
        return "[" + std::string(text) + "]:" + std::to_string(port());
    }
    return {};
}

ResolveResult resolveTcp(const std::string& host, std::uint16_t port)
{
    ResolveResult result;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    // Without a fixed socket type the resolver may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    result.error = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (result.error != 0) {
        result.message = gai_strerror(result.error);
        return result;
    }
    // Frees the list on every way out from here, also when emplace_back throws.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(list, freeaddrinfo);
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next)
        result.addresses.emplace_back(entry->ai_addr, entry->ai_addrlen);
    if (result.addresses.empty()) {
        result.error = EAI_NONAME;
        result.message = gai_strerror(EAI_NONAME);
    }
    return result;
}

} // namespace net
