/*
 * Keeps the holder as a flag and a thread id behind a briefly locked mutex, while waiting threads
 * sleep on a condition variable until release or their time-out.
 */
#include "usb/TransportLock.h"

#include <chrono>

TransportLock::Result TransportLock::acquire(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(mutex);
    if (held && owner == std::this_thread::get_id())
        return Result::HeldByThisThread;
    // The predicate is tested before sleeping and after each wake-up, so a free lock is taken at
    // once, even with a time-out of 0.
    if (!released.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return !held; }))
        return Result::TimedOut;
    held = true;
    owner = std::this_thread::get_id();
    return Result::Taken;
}

void TransportLock::release()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        held = false;
        owner = std::thread::id();
    }
    released.notify_one();
}

bool TransportLock::heldByThisThread()
{
    std::lock_guard<std::mutex> guard(mutex);
    return held && owner == std::this_thread::get_id();
}
