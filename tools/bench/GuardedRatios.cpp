#include "GuardedRatios.h"

namespace {

// A downscale does less work than the 1:1 job: at most as long, and a lost
// fast path shows as half again.
constexpr double downscaleTarget = 1.0;
constexpr double downscaleLimit = 1.5;
// The road runs the library, the page JPEG and its preview.
constexpr double roadTarget = 1.5;
constexpr double roadLimit = 2 * roadTarget;

const char *colourName(ScanColour colour)
{
    return colour == ScanColour::Colour ? "colour" : colour == ScanColour::Grey ? "grey" : "b&w";
}

} // namespace

std::vector<GuardedRatio> guardedRatios(ScanColour colour)
{
    std::vector<GuardedRatio> ratios;
    for (int index : { 0, 1 }) {
        const PageGeometry g = PageGeometry::compute(index, colour, 0, false);
        ratios.push_back({ GuardedRatio::Kind::Downscale, index,
            std::string("library ") + colourName(colour) + " scale " + std::to_string(g.scaleX())
                + " / 1:1",
            downscaleTarget, downscaleLimit });
    }
    for (int index : { 0, 1, 2 })
        ratios.push_back({ GuardedRatio::Kind::Road, index,
            std::string("road ") + std::to_string(index) + " " + colourName(colour)
                + " / libjpeg-turbo",
            roadTarget, roadLimit });
    return ratios;
}

RatioVerdict judgeRatio(const GuardedRatio &ratio, double median)
{
    if (median > ratio.limit)
        return RatioVerdict::Regression;
    return median <= ratio.target ? RatioVerdict::Met : RatioVerdict::OverTarget;
}

const char *verdictText(RatioVerdict verdict)
{
    switch (verdict) {
    case RatioVerdict::Met:
        return "met";
    case RatioVerdict::OverTarget:
        return "over target, within the limit";
    case RatioVerdict::Regression:
        return "REGRESSION";
    }
    return "";
}
