#pragma once

#include "LatestPost.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// A thread that serves posts kept as LatestPost: a post replaces the value
// still waiting under its key, so a worker slower than its poster serves the
// newest state instead of a growing backlog. Keys are served in the order in
// which they began to wait, one value at a time.
//
// At stop() the owner's choice decides what still waits: served first (a
// report the service took must be stored) or dropped (only the next post
// matters). A serve that takes long asks stopping() between its steps.
// The thread is a std::thread, whose join ThreadSanitizer sees, so what the
// thread did is ordered before whatever follows stop() without a hand-off.
//
// One mutex guards the posts that wait and the stop request: a post, a take
// and the stop are each one step under it.
template <typename T, typename Key = QString> class LatestPostWorker
{
public:
    enum class AtStop { ServeWaiting, DropWaiting };
    // Called on the worker's thread with the newest value of one key.
    using Serve = std::function<void(T &value)>;

    LatestPostWorker(AtStop whatWaits, Serve serveOne)
        : atStop(whatWaits)
        , serve(std::move(serveOne))
    { }
    ~LatestPostWorker() { stop(); }

    LatestPostWorker(const LatestPostWorker &) = delete;
    LatestPostWorker &operator=(const LatestPostWorker &) = delete;

    // Once; posts made before are served when it runs.
    void start()
    {
        thread = std::thread([this] { run(); });
    }

    // From any thread; none after stop().
    void post(const Key &key, const T &value)
    {
        std::lock_guard<std::mutex> guard(mutex);
        // A value that replaced a waiting one is served in that one's place.
        if (posts.put(key, value))
            woken.notify_one();
    }

    bool stopping() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return stopped;
    }

    // Posts that a newer one replaced before they were served.
    int replacedCount() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return posts.replacedCount();
    }

    // Asks the thread to end and waits for it. With ServeWaiting every value
    // still waiting is served before (on this thread when the worker never
    // ran). Again: nothing.
    void stop()
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            stopped = true;
            woken.notify_all();
        }
        if (thread.joinable())
            thread.join();
        if (atStop == AtStop::ServeWaiting) {
            while (serveNext(false)) { }
        }
    }

private:
    void run()
    {
        while (serveNext(true)) { }
    }

    // Serves the next waiting key; false when the worker is to end. Waits for
    // a post or stop() when asked to.
    bool serveNext(bool wait)
    {
        T value {};
        {
            std::unique_lock<std::mutex> guard(mutex);
            if (wait)
                woken.wait(guard, [this] { return stopped || !posts.empty(); });
            if (posts.empty() || (stopped && atStop == AtStop::DropWaiting))
                return false;
            value = posts.takeFirst();
        }
        serve(value);
        return true;
    }

    const AtStop atStop;
    const Serve serve;
    // Guards the posts that wait and the stop request.
    mutable std::mutex mutex;
    std::condition_variable woken;
    LatestPost<T, Key> posts;
    bool stopped = false;
    std::thread thread;
};
