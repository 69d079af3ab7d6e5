#pragma once

// Waits until what the shown windows show stays put: every shown popup has
// finished its entry, and two frames made a frame's time or more apart lay
// out every item alike. Frames are what move a fade, an entry or a
// positioner on; a wait of so many milliseconds moves nothing while the
// machine is busy elsewhere. False when it has not settled after `rounds`
// such pairs (an endless fade) or no frame came.
bool waitUntilSettled(int rounds = 180);
