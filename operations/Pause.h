#pragma once

#include <functional>

// How the command layer waits between steps. The printer needs its pauses
// (after a USB write, between settings commands); tests hand in a recorder
// so they run in no time and can check every wait.
using PauseFunction = std::function<void(int ms)>;

// Blocks the calling thread for ms milliseconds.
void realPause(int ms);
