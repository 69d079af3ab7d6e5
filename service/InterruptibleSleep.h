#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// The sleep of a status loop between its ticks, which the teardown cuts
// short: after wake() every sleep returns at once, so a destructor never
// waits out the rest of a second (or of six).
class InterruptibleSleep
{
public:
    void sleep(int ms)
    {
        std::unique_lock<std::mutex> guard(mutex);
        condition.wait_for(guard, std::chrono::milliseconds(ms), [this] { return woken; });
    }

    // For good: the loop is ending.
    void wake()
    {
        std::lock_guard<std::mutex> guard(mutex);
        woken = true;
        condition.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool woken = false;
};
