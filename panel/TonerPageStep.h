#pragma once

#include <QString>

class TonerPageCounters;

// The bridge's side of the toner-page bookkeeping, kept in the GUI thread.
// A page number handed over by the printer side (with its flag), the page
// number of the last counted toner question, and a toner-reset question that
// is due.
extern bool gbTonerPageNumberFlag;
extern int gbTonerPageNumber;
extern bool gbTonerResetFlag;

// Counts a toner question for the toner `serial` in `counters` when its page
// number moved on far enough since the last one (at most five times per
// toner), from the state the printer side left in the toner-page globals.
// True when the screens are to ask about a toner reset now. An empty serial
// (no toner information read yet) does nothing.
bool runTonerPageStep(const QString &serial, TonerPageCounters &counters);
