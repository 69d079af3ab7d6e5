#pragma once

#include "Bytes.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct JournalEntry
{
    std::chrono::steady_clock::time_point time; // when the request was complete
    std::string channel; // "vendor" or "snmp"
    unsigned connection = 0; // per TCP connection from 1; 0 for UDP
    std::string peer; // "127.0.0.1:40000", "[::1]:40000"
    Bytes bytes; // the request as received
    std::string note; // why it was refused; empty when answered normally
};

// Every request the printer received, in arrival order.
class Journal
{
public:
    using Sink = std::function<void(const JournalEntry &)>;

    void record(JournalEntry entry);
    std::vector<JournalEntry> entries() const;
    void clear();

    // Also hands each new entry to the sink (the program's journal file).
    void setSink(Sink sink);

private:
    mutable std::mutex m_mutex;
    std::vector<JournalEntry> m_entries;
    Sink m_sink;
};

} // namespace sim
