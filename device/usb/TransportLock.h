#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Held by one thread from a transport's open to its close. Unlike a plain
// mutex it may be released from any thread, its own mutex is only ever held
// inside one call, and a second acquire by the holding thread is refused
// instead of deadlocking.
class TransportLock
{
public:
    enum class Result {
        Taken,
        HeldByThisThread, // a second open on the same thread
        TimedOut, // another thread kept it for the whole wait
    };

    Result acquire(int timeoutMs);
    void release();
    bool heldByThisThread();

private:
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    std::thread::id owner;
};
