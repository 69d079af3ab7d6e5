/*
 * Plain arithmetic without state: the caller keeps the block counter and the percent.
 */
#include "scan/ScanProgressRules.h"

namespace ScanProgressRules {

int jpegBlockStep(int resolutionIndex, ScanColour colour, int counter)
{
    const bool colourPage = colour == ScanColour::Colour;
    switch (resolutionIndex) {
    case 3:
        return counter % (colourPage ? 4 : 2) == 0 ? 1 : 0;
    case 4:
        return counter % (colourPage ? 7 : 4) == 0 ? 1 : 0;
    default:
        if (colourPage)
            return 1;
        return counter % 2 == 0 ? 2 : 0;
    }
}

int rawPercent(int64_t received, int64_t expected)
{
    return expected > 0 ? int(received * 100 / expected) : 0;
}

int bandStep(int bands, int percent)
{
    // With 120 bands at 40 percent, room is 60 and the step 2. At 100 percent room is 0, and the
    // check avoids dividing by it.
    const int room = 100 - percent;
    return bands > room && room > 0 ? bands / room : 15;
}

} // namespace ScanProgressRules
