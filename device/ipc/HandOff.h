#pragma once

#include <mutex>

// Orders what one thread did before give() before what another thread does
// after a later take(). Qt already orders such hand-offs (a thread's end and
// wait(), a queued signal) through its own locks inside the Qt library,
// which ThreadSanitizer cannot see; this std::mutex it can, so a sanitizer
// run reports real races only.
class HandOff
{
public:
    void give() { std::lock_guard<std::mutex> guard(mutex); }
    void take() { std::lock_guard<std::mutex> guard(mutex); }

private:
    std::mutex mutex;
};
