#pragma once

#include "Worker.h"

#include <atomic>

// What the toner-page bookkeeping shares with the screens' bridge. The
// bridge writes the main-view flag from the GUI thread; the bookkeeping
// reads it and writes the rest on the command thread.

// The main view is the page on show.
extern std::atomic<bool> gbIsMainView;
// The page number the toner information read last gave.
extern std::atomic<int> gbNewTonerPageNumber;
// The toner serial (the first text of the toner information); empty until
// a read succeeded.
extern SharedText _2ndDeriaINO;
// A toner information read succeeded.
extern std::atomic<bool> tonerNewFlag;
