#pragma once

#include <QByteArray>

// What the kernel shows of this process's own threads, for tests that must
// wait until a thread has reached a wait of its own (a server blocked on a
// full hand-off, a loop in its sleep) before they act: a fixed pause would
// pass while broken, or fail while sound, on a loaded machine.

// Whether the thread named `name` (as the kernel keeps it: Qt names a
// QThread after its class, cut to 15 characters) sleeps in one wait: it is
// asleep at two looks `windowMs` apart and was not woken in between.
bool threadAsleep(const QByteArray &name, int windowMs = 50);

// Waits up to `ms` for threadAsleep; false when the thread never slept so.
bool waitUntilThreadAsleep(const QByteArray &name, int ms = 30000);
