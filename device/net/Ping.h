#pragma once

// Whether the host answers a ping within a 3-second deadline, tried up to five times.
bool ping_status(const char *address);
