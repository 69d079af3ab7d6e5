#pragma once

#include "scan/ScanGeometry.h"

#include <string>
#include <vector>

// The speed ratios CI holds the tree to (bench_ratio_guard measures them),
// each with its target and the limit past which it is a regression.
struct GuardedRatio
{
    enum class Kind {
        Downscale, // the image library scaling the 300 dpi scan down / its 1:1 job of the page
        Road, // the scan road's post-processing of the page / libjpeg-turbo encoding it alone
    };
    Kind kind;
    int index; // the resolution index of the downscale or of the road
    std::string name;
    double target;
    double limit;
};

// One colour's ratios of an A4 page, in the order bench_ratio_guard
// measures them: the downscales at resolution indexes 0 and 1, then the
// road at indexes 0 to 2.
std::vector<GuardedRatio> guardedRatios(ScanColour colour);

enum class RatioVerdict {
    Met, // at most its target
    OverTarget, // over its target, within its limit
    Regression, // past its limit: the guard fails
};
RatioVerdict judgeRatio(const GuardedRatio &ratio, double median);
const char *verdictText(RatioVerdict verdict);
