#pragma once

#include <cstdlib>

// The arm64 build's tests run under qemu-user, and qnzel_add_test tells them
// so by setting QNZEL_EMULATOR to the emulator's path. A test starts the
// tree's own programs through it (the host cannot run an arm64 program by
// itself) and skips, naming the reason, what user-mode emulation cannot do.
inline const char *targetEmulator()
{
    const char *emulator = std::getenv("QNZEL_EMULATOR");
    return emulator && *emulator ? emulator : nullptr;
}
