#pragma once

#include "scan/ScanGeometry.h"

#include <cstdint>

// How the progress percentage moves. A JPEG page's size is not known before
// it arrives, so each data block moves the percent by a step that suits the
// resolution and colour; raw lines move it by what arrived against what the
// page holds; post-processing spends what is left on the bands.
namespace ScanProgressRules {

// Blocks counted 0 to 59 and round again.
constexpr int blockCounterWrap = 60;

// The step a JPEG data block adds, with the block counter before it moves on:
//
//   resolution index   colour                   black-and-white or grey
//   3                  +1 every 4th block       +1 every 2nd block
//   4                  +1 every 7th block       +1 every 4th block
//   any other          +1 every block           +2 every 2nd block
int jpegBlockStep(int resolutionIndex, ScanColour colour, int blockCounter);

// The percent of a raw page after `received` of `expected` bytes.
int rawPercent(int64_t received, int64_t expected);

// Every how many bands post-processing raises the percent by one.
int bandStep(int bands, int percent);

} // namespace ScanProgressRules
