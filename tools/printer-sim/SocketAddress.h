#pragma once

#include <cstdint>
#include <string>
#include <sys/socket.h>

namespace sim {

// A numeric IPv4 or IPv6 address with a port, as the socket calls take it.
struct SocketAddress
{
    sockaddr_storage storage {};
    socklen_t length = 0;

    // Numeric texts only: the simulator never resolves names.
    static bool parse(const std::string &address, uint16_t port, SocketAddress &out);
    // The simulated printers only ever listen on 127.0.0.0/8 or ::1, so
    // nothing they answer can leave the machine.
    static bool isLoopback(const std::string &address);
    // Whether this program runs inside the network namespace of
    // tests/isolate, where an address other than loopback can only be one a
    // test gave an interface of its own (in a namespace it made itself).
    static bool inPrivateNetworkNamespace();

    int family() const { return storage.ss_family; }
    uint16_t port() const;
    std::string text() const; // "127.0.0.1:40000" or "[::1]:40000"
    sockaddr *raw() { return reinterpret_cast<sockaddr *>(&storage); }
    const sockaddr *raw() const { return reinterpret_cast<const sockaddr *>(&storage); }
};

} // namespace sim
