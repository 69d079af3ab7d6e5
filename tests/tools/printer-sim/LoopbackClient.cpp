/*
 * Blocking IPv4 clients whose waits are bounded by poll. A TcpClient connects in its constructor,
 * and both of its receive calls go through take(), which does one poll and one recv and records a
 * closed line in Received. udpExchange() opens a socket of its own for a single request and reply.
 */
#include "LoopbackClient.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in peerAddress(const char *address, uint16_t port)
{
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    inet_pton(AF_INET, address, &peer.sin_addr);
    return peer;
}

// Also true on a hangup or error, which the recv that follows then reports; false on a timeout or
// a failed poll.
bool readable(int fd, int timeoutMs)
{
    pollfd entry { fd, POLLIN, 0 };
    return poll(&entry, 1, timeoutMs) == 1;
}

} // namespace

TcpClient::TcpClient(const char *address, uint16_t port)
{
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in peer = peerAddress(address, port);
    if (m_fd >= 0 && connect(m_fd, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

TcpClient::~TcpClient()
{
    if (m_fd >= 0)
        close(m_fd);
}

// MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a SIGPIPE that
// would end the process. A partial send counts as failure too.
bool TcpClient::send(const Bytes &bytes)
{
    return m_fd >= 0
        && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

void TcpClient::shutdownWrite()
{
    if (m_fd >= 0)
        shutdown(m_fd, SHUT_WR);
}

TcpClient::Received TcpClient::receive(std::size_t count, bool untilClosed)
{
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole wait: if the first bytes take 4 s, about 6 s remain for the rest.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    Received received;
    // A closed line ends the wait even with fewer than count bytes, as no more can come.
    const auto expectedIsIn
        = [&] { return received.closed || (received.bytes.size() >= count && !untilClosed); };
    while (m_fd >= 0 && !expectedIsIn()) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !take(received, int(left.count())))
            break;
    }
    // Each successful read starts a new 100 ms wait, so this ends at the first quiet gap or when
    // the line closes.
    while (m_fd >= 0 && !received.closed && take(received, 100)) { }
    return received;
}

// A single read, so at most 1024 bytes are returned.
TcpClient::Received TcpClient::receiveWithin(int waitMs)
{
    Received received;
    take(received, waitMs);
    return received;
}

bool TcpClient::take(Received &received, int waitMs)
{
    if (!readable(m_fd, waitMs))
        return false;
    uint8_t buffer[1024];
    const ssize_t count = recv(m_fd, buffer, sizeof buffer, 0);
    // Zero is an orderly end and a negative count an error such as a reset; both count as closed.
    if (count <= 0) {
        received.closed = true;
        return false;
    }
    received.bytes.insert(received.bytes.end(), buffer, buffer + count);
    return true;
}

std::optional<Bytes> udpExchange(
    const char *address, uint16_t port, const Bytes &request, int waitMs)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    const sockaddr_in peer = peerAddress(address, port);
    std::optional<Bytes> reply;
    if (sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr *>(&peer),
            sizeof peer)
            == ssize_t(request.size())
        && readable(fd, waitMs)) {
        // Larger than any UDP payload, so the datagram is not cut short.
        Bytes buffer(65536);
        const ssize_t count = recv(fd, buffer.data(), buffer.size(), 0);
        // An empty datagram is still a reply and gives empty Bytes, not nullopt.
        if (count >= 0)
            reply = Bytes(buffer.begin(), buffer.begin() + count);
    }
    close(fd);
    return reply;
}

// clang-format off
const Bytes deviceIdRequest = { 0x30, 0x30, 0x02, 0x01, 0x01, 0x04, 0x06, 't', 'a', 'm', 'r', 'e',
    'x', 0xA0, 0x23, 0x02, 0x04, 0x66, 0x02, 0x52, 0x0B, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30,
    0x15, 0x30, 0x13, 0x06, 0x0F, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x95, 0x0B, 0x01, 0x02, 0x01, 0x02,
    0x01, 0x01, 0x03, 0x01, 0x05, 0x00 };
// clang-format on
