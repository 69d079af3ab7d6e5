/*
 * Converts between numeric address text and the structures the socket calls take, using one
 * storage for both IPv4 and IPv6. parse sets family and length together, and the other methods
 * look at the family to choose how to view the storage. An address that was never parsed, or
 * failed to parse, has family 0, for which port gives 0 and text gives "?".
 */
#include "SocketAddress.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>

namespace sim {

bool SocketAddress::parse(const std::string &address, uint16_t port, SocketAddress &out)
{
    out = SocketAddress();
    auto *v4 = reinterpret_cast<sockaddr_in *>(&out.storage);
    // inet_pton returns 1 only for a valid numeric text, so a host name falls through both
    // attempts and out keeps no family.
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        out.length = sizeof(sockaddr_in);
        return true;
    }
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&out.storage);
    if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        out.length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

bool SocketAddress::isLoopback(const std::string &address)
{
    SocketAddress parsed;
    if (!parse(address, 0, parsed))
        return false;
    if (parsed.family() == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(&parsed.storage);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&parsed.storage);
    // True for ::1 alone; an IPv4 loopback address mapped into IPv6 does not count.
    return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
}

bool SocketAddress::inPrivateNetworkNamespace()
{
    // tests/isolate marks what it starts in the network namespace it made;
    // any namespace a test makes from there is as new and as empty.
    const char *isolated = std::getenv("QNZEL_ISOLATE_INSIDE");
    return isolated && std::strcmp(isolated, "1") == 0;
}

uint16_t SocketAddress::port() const
{
    if (family() == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in *>(&storage)->sin_port);
    if (family() == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(&storage)->sin6_port);
    return 0;
}

std::string SocketAddress::text() const
{
    // Large enough for the longest IPv6 text with its terminator, and so for IPv4 as well.
    char host[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET) {
        inet_ntop(
            AF_INET, &reinterpret_cast<const sockaddr_in *>(&storage)->sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(port());
    }
    if (family() == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(&storage)->sin6_addr, host,
            sizeof host);
        // The brackets keep the colon before the port apart from those in the address.
        return "[" + std::string(host) + "]:" + std::to_string(port());
    }
    return "?";
}

} // namespace sim
