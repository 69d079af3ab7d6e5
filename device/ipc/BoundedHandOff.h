#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Counts the connections the accepting thread has handed to the serving
// thread (through its event queue) that it has not taken yet, and keeps them
// below a bound. Each holds a descriptor: a serving thread that is busy for a
// while must not let a flood of clients fill the process's descriptor table
// through its queue. Past the bound the accepting thread waits, and new
// clients wait in the kernel's listen queue, where they cost the process
// nothing. Like HandOff, the lock orders what the giver did before give()
// before what the taker does after take(), for ThreadSanitizer.
class BoundedHandOff
{
public:
    explicit BoundedHandOff(int bound)
        : most(bound)
    { }

    // Waits until fewer than `most` are on their way and counts one more.
    // Returns false, counting nothing, once `stop` is set: the serving
    // thread may itself be the one stopping, and would never take.
    bool give(const std::atomic<bool> &stop)
    {
        std::unique_lock<std::mutex> guard(mutex);
        while (onTheirWay >= most) {
            if (stop)
                return false;
            taken.wait_for(guard, std::chrono::milliseconds(100));
        }
        ++onTheirWay;
        return true;
    }

    void take()
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            // A connection queued by an accepting thread since replaced
            // is taken from its successor: never count below nothing.
            if (onTheirWay > 0)
                --onTheirWay;
        }
        taken.notify_one();
    }

private:
    const int most;
    std::mutex mutex;
    std::condition_variable taken;
    int onTheirWay = 0;
};
