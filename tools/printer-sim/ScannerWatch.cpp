#include "ScannerWatch.h"

#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace sim {

namespace {

    // An address as the kernel's socket table (/proc/net/tcp, tcp6) names
    // it: each 32-bit word of the address in the machine's order, then the
    // port.
    std::string tableName(const SocketAddress &address)
    {
        char text[64] = {};
        if (address.family() == AF_INET) {
            const auto *v4 = reinterpret_cast<const sockaddr_in *>(&address.storage);
            uint32_t word = 0;
            std::memcpy(&word, &v4->sin_addr, sizeof word);
            std::snprintf(text, sizeof text, "%08X:%04X", unsigned(word), unsigned(address.port()));
        } else {
            const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&address.storage);
            uint32_t words[4] = {};
            std::memcpy(words, &v6->sin6_addr, sizeof words);
            std::snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", unsigned(words[0]),
                unsigned(words[1]), unsigned(words[2]), unsigned(words[3]),
                unsigned(address.port()));
        }
        return text;
    }

    struct Queues
    {
        unsigned long unacknowledged = 0; // sent, not yet taken in by the peer's kernel
        unsigned long unread = 0; // taken in, not yet read by the program
    };

    // The queues of the socket from `local` to `peer` in this network
    // namespace, if there is one.
    std::optional<Queues> queues(const SocketAddress &local, const SocketAddress &peer)
    {
        const char *table = local.family() == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6";
        std::FILE *file = std::fopen(table, "re");
        if (!file)
            return std::nullopt;
        const std::string wantLocal = tableName(local);
        const std::string wantPeer = tableName(peer);
        std::optional<Queues> found;
        char line[512];
        while (!found && std::fgets(line, sizeof line, file)) {
            char from[64] = {};
            char to[64] = {};
            unsigned state = 0;
            Queues q;
            if (std::sscanf(line, " %*u: %63[0-9A-Fa-f:] %63[0-9A-Fa-f:] %x %lx:%lx", from, to,
                    &state, &q.unacknowledged, &q.unread)
                    == 5
                && wantLocal == from && wantPeer == to)
                found = q;
        }
        std::fclose(file);
        return found;
    }

    // Whether the host has read everything written to the simulator's end
    // of this connection: first all of it in the host's kernel, then none
    // of it left unread there.
    bool hostHasReadAll(const ScannerWatch::TcpEnds &ends)
    {
        const std::optional<Queues> ours = queues(ends.local, ends.peer);
        if (!ours || ours->unacknowledged != 0)
            return false;
        const std::optional<Queues> host = queues(ends.peer, ends.local);
        return host && host->unread == 0;
    }

} // namespace

void ScannerWatch::report(const void *channel, const Stream &stream, const TcpEnds *ends)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        Channel &entry = m_channels[channel];
        if (entry.stream.sent == stream.sent && entry.stream.firstDataEnd == stream.firstDataEnd
            && entry.stream.silent == stream.silent && entry.ends.has_value() == bool(ends))
            return;
        entry.stream = stream;
        if (ends)
            entry.ends = *ends;
        else
            entry.ends.reset();
    }
    m_changed.notify_all();
}

void ScannerWatch::forget(const void *channel)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_channels.erase(channel);
}

template <typename Reached>
bool ScannerWatch::waitFor(Reached reached, std::chrono::milliseconds within) const
{
    using Clock = std::chrono::steady_clock;
    // The host's reads on a socket wake nobody here: look again this often.
    constexpr std::chrono::milliseconds socketLook { 5 };
    const Clock::time_point deadline = Clock::now() + within;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        std::vector<TcpEnds> sockets;
        for (const auto &[key, channel] : m_channels) {
            if (!reached(channel.stream))
                continue;
            if (!channel.ends)
                return true;
            sockets.push_back(*channel.ends);
        }
        if (!sockets.empty()) {
            lock.unlock();
            for (const TcpEnds &ends : sockets)
                if (hostHasReadAll(ends))
                    return true;
            lock.lock();
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        if (sockets.empty())
            m_changed.wait_until(lock, deadline);
        else
            m_changed.wait_until(lock, std::min(deadline, now + socketLook));
    }
}

bool ScannerWatch::waitForPageData(std::chrono::milliseconds within) const
{
    return waitFor(
        [](const Stream &s) { return s.firstDataEnd > 0 && s.sent >= s.firstDataEnd; }, within);
}

bool ScannerWatch::waitForSilence(std::chrono::milliseconds within) const
{
    return waitFor([](const Stream &s) { return s.silent; }, within);
}

} // namespace sim
