#pragma once

#include "SocketAddress.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>

namespace sim {

// How far the host has taken the page on each scanner channel, for a test
// that must act at a point of the page (cancel once the scanner has gone
// silent mid-page, or once its page data flows) rather than after a time
// guessed for the machine it runs on. The transports report after every
// exchange; any thread may wait. Thread-safe.
class ScannerWatch
{
public:
    // One channel's stream, counted in bytes from its first.
    struct Stream
    {
        // What left the simulator: taken by the host's bulk reads, or
        // written to the socket.
        std::size_t sent = 0;
        std::size_t firstDataEnd = 0; // just past the page's first data byte; 0 before it
        bool silent = false; // stalled mid-page: nothing beyond `sent` will ever come
    };
    // A TCP channel's two ends, its own first. What is written to a socket
    // has reached the host only once the host has read it, which the
    // kernel's socket table tells.
    struct TcpEnds
    {
        SocketAddress local;
        SocketAddress peer;
    };

    void report(const void *channel, const Stream &stream, const TcpEnds *ends = nullptr);
    void forget(const void *channel);

    // True once the host has taken the first data byte of a page on some
    // channel: it then reads a data block. False after `within`.
    bool waitForPageData(std::chrono::milliseconds within) const;
    // True once a channel's scanner has gone silent mid-page and the host
    // has taken all it sent: the host then waits for bytes that never come.
    bool waitForSilence(std::chrono::milliseconds within) const;

private:
    struct Channel
    {
        Stream stream;
        std::optional<TcpEnds> ends;
    };
    template <typename Reached>
    bool waitFor(Reached reached, std::chrono::milliseconds within) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<const void *, Channel> m_channels;
};

} // namespace sim
