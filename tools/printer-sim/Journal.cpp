/*
 * Keeps the requests in a list and passes them to an optional sink, with one mutex for both.
 */
#include "Journal.h"

namespace sim {

void Journal::record(JournalEntry entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Called under the lock, so the sink sees the list's order but must not call back into the
    // journal. The entry is moved away afterwards.
    if (m_sink)
        m_sink(entry);
    m_entries.push_back(std::move(entry));
}

std::vector<JournalEntry> Journal::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

void Journal::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

void Journal::setSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sink = std::move(sink);
}

} // namespace sim
