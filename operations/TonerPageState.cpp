/*
 * Defines the shared toner-page values, initially false, zero or empty.
 */
#include "TonerPageState.h"

std::atomic<bool> gbIsMainView { false };
std::atomic<int> gbNewTonerPageNumber { 0 };
SharedText _2ndDeriaINO;
std::atomic<bool> tonerNewFlag { false };
