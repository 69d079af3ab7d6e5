#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Counts what one thread has given another and the other has not taken
// yet, and keeps it below a bound: give() waits for room, take() makes it.
// Like HandOff, the lock orders what the giver did before give() before what
// the taker does after take(), for ThreadSanitizer.
class BoundedHandOff
{
public:
    explicit BoundedHandOff(int bound)
        : most(bound)
    { }

    // Waits until fewer than `most` are on their way and counts one more.
    // Returns false, counting nothing, once `stop` is set: the taker may
    // itself be the one stopping, and would never take.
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
            // A take without its give counts nothing.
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
