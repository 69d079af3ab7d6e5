#pragma once

#include <QString>

// Whether the host answers ping: up to `runs` runs of "ping -w
// deadlineSeconds", started without a shell; true at the first run that
// exits 0. A run that cannot be started counts as no answer. The defaults
// are the panel's (its printer probe and its address change).
bool pingAnswers(const QString &address, int deadlineSeconds = 2, int runs = 3);

// Whether the host answers a ping within a 3-second deadline, tried up to five times.
bool ping_status(const char *address);
