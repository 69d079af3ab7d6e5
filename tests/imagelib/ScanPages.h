// The pages the scan path sends through the library: five resolution
// indexes, two papers and three modes, set up with the scan path's own
// arithmetic (single precision, truncating).
#pragma once

#include "JobFixture.h"

#include <cstdint>
#include <string>

namespace qnzeltest {

// MakeScanPage turns a resolution index, a mode and a paper into the input size, the scale factors
// and the output size of a page, and into the DEVICESET that describes it to the library. PageName
// turns the same three choices into a test name. Neither checks its indexes, so callers keep them
// within the two tables.
struct Resolution
{
    int output, horizontal, vertical;
};

// Output and scan resolutions of the five resolution indexes.
constexpr Resolution kResolutions[5] = { { 100, 300, 300 }, { 200, 300, 300 }, { 300, 300, 300 },
    { 600, 600, 600 }, { 1200, 1200, 600 } };

struct Paper
{
    const char *name;
    float width, height; // inches
};

constexpr Paper kPapers[2] = { { "A4", 8.268f, 11.693f }, { "Letter", 8.5f, 11.0f } };

enum class Mode { BlackAndWhite, Grey, Colour };

struct ScanPage
{
    int bits = 0; // output bits per pixel
    int scanChannels = 0;
    int pixelsPerLine = 0;
    int lines = 0;
    int scaleX = 0, scaleY = 0;
    int outputWidth = 0;
    int outputBytes = 0;
    int64_t outputLines = 0;
    DEVICESET set = {};
};

inline ScanPage MakeScanPage(int index, Mode mode, int paperIndex)
{
    const Resolution resolution = kResolutions[index];
    const Paper paper = kPapers[paperIndex];
    ScanPage page;
    page.bits = mode == Mode::BlackAndWhite ? 1 : mode == Mode::Grey ? 8 : 24;
    page.scanChannels = mode == Mode::Colour ? 3 : 1;
    // Rounded up to a multiple of 32: A4 at 300 dpi gives 2480 pixels, widened to 2496.
    page.pixelsPerLine = (static_cast<int>(resolution.horizontal * paper.width) + 31) / 32 * 32;
    page.lines = static_cast<int>(resolution.vertical * paper.height);
    // 10000 means 1:1. The fraction is cut off, so 100 from 300 dpi gives 3333.
    page.scaleX
        = static_cast<int>(static_cast<float>(resolution.output) / resolution.horizontal * 10000);
    page.scaleY
        = static_cast<int>(static_cast<float>(resolution.output) / resolution.vertical * 10000);
    // Rounds down: 2496 pixels at 3333 give 831.
    page.outputWidth = static_cast<int>(int64_t(page.pixelsPerLine) * page.scaleX / 10000);
    // One-bit pixels are packed eight to a byte with the last byte partly used, so 831 pixels take
    // 104 bytes.
    page.outputBytes
        = page.bits == 1 ? (page.outputWidth + 7) / 8 : page.outputWidth * page.bits / 8;
    // The total over the whole page, rounded down: 3507 lines at 3333 give 1168.
    page.outputLines = int64_t(page.lines) * page.scaleY / 10000;
    page.set = ScanSet(page.bits, page.pixelsPerLine, page.scaleX, page.scaleY);
    page.set.HTResolute = resolution.horizontal / 50;
    page.set.Skip = nullptr;
    return page;
}

inline std::string PageName(int index, Mode mode, int paperIndex)
{
    const char *modeName = mode == Mode::BlackAndWhite ? "BlackAndWhite"
        : mode == Mode::Grey                           ? "Grey"
                                                       : "Colour";
    return "Index" + std::to_string(index) + "_" + modeName + "_" + kPapers[paperIndex].name;
}

} // namespace qnzeltest
