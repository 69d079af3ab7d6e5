/*
 * Sleeps on the calling thread; zero or less does not wait.
 */
#include "Pause.h"

#include <chrono>
#include <thread>

void realPause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
