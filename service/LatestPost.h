#pragma once

#include <QHash>
#include <QString>

#include <mutex>

// The posts of the refresh loop to a worker, at most one waiting per key:
// a newer post replaces the one not yet served, so a worker slower than the
// refresh period serves the latest state instead of a growing backlog.
// The poster queues a wake-up only when put answers true; the worker takes
// the newest value when it gets to it.
template <typename T> class LatestPost
{
public:
    // True when nothing was waiting under `key`.
    bool put(const QString &key, const T &value)
    {
        std::lock_guard<std::mutex> guard(mutex);
        const bool first = !waiting.contains(key);
        if (!first)
            ++replaced;
        waiting.insert(key, value);
        return first;
    }

    // The newest value posted under `key`, or `fallback` when none waits.
    T take(const QString &key, const T &fallback)
    {
        std::lock_guard<std::mutex> guard(mutex);
        return waiting.contains(key) ? waiting.take(key) : fallback;
    }

    // Posts that a newer one replaced before they were served.
    int replacedCount() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return replaced;
    }

private:
    mutable std::mutex mutex;
    QHash<QString, T> waiting;
    int replaced = 0;
};
