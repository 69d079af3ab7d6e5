#pragma once

#include <QString>

#include <deque>
#include <map>
#include <utility>

// The posts that wait for a worker, at most one per key: a newer post
// replaces the value not yet served, so a worker slower than its poster
// serves the newest state instead of a growing backlog. Keys leave in the
// order in which they began to wait.
//
// No lock of its own: its worker (LatestPostWorker) keeps it under the one
// mutex that also guards the worker's stop request.
template <typename T, typename Key = QString> class LatestPost
{
public:
    // True when `key` began to wait with this post; false when the post
    // replaced the value still waiting under it.
    bool put(const Key &key, const T &value)
    {
        const bool first = newest.insert_or_assign(key, value).second;
        if (first)
            order.push_back(key);
        else
            ++replaced;
        return first;
    }

    bool empty() const { return order.empty(); }

    // The newest value of the key that has waited longest; that key waits
    // no more, so its next post begins to wait again. Not when empty().
    T takeFirst()
    {
        const auto place = newest.find(order.front());
        T value = std::move(place->second);
        newest.erase(place);
        order.pop_front();
        return value;
    }

    // Posts that a newer one replaced before they were served.
    int replacedCount() const { return replaced; }

private:
    std::map<Key, T> newest;
    std::deque<Key> order;
    int replaced = 0;
};
