/*
 * Turns the screen's resolution, colour and size indexes into the numbers of one page. compute
 * takes a row from each of two tables and derives both the scan request and the page file from
 * them; scaleX and scaleY then relate the two resolutions. Widths are cut to int before they are
 * rounded up, so another order or precision can change a page's size.
 */
#include "scan/ScanGeometry.h"

#include "UIStruct.h"

namespace {

struct Resolution
{
    int output;
    int scanHorizontal;
    int scanVertical;
};

// clang-format off
constexpr Resolution resolutions[5] = {
    { 100,  300, 300 },
    { 200,  300, 300 },
    { 300,  300, 300 },
    { 600,  600, 600 },
    { 1200, 1200, 600 },
};

struct PaperSize
{
    float width; // inches
    float height;
};

constexpr PaperSize paperSizes[5] = {
    { 8.268f, 11.693f }, // A4
    { 5.827f, 8.268f },  // A5
    { 7.165f, 10.0f },   // B5
    { 8.5f,   11.0f },   // Letter
    { 4.0f,   6.0f },    // 4 x 6 inches
};
// clang-format on

const Resolution &resolutionOf(int index)
{
    return resolutions[index >= 0 && index < 5 ? index : 2];
}

// Needs a value of zero or more and a positive multiple: 2480 to a multiple of 32 gives 2496, and
// 2496 stays as it is.
int roundUp(int value, int multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// The library's scale of one direction, in single precision as the scanner
// driver has always computed it (100 to 300 dpi is 3333, not 3334).
int scale(int output, int scan)
{
    return int(float(output) / float(scan) * 10000.0f);
}

} // namespace

int PageGeometry::outputDpiOf(int resolutionIndex)
{
    return resolutionOf(resolutionIndex).output;
}

int PageGeometry::scaleX() const
{
    return scale(outputDpi, scanHorizontalDpi);
}

int PageGeometry::scaleY() const
{
    // At 1200 dpi the lines are scanned at 600, so this gives 20000 where scaleX gives 10000.
    return scale(outputDpi, scanVerticalDpi);
}

PageGeometry PageGeometry::compute(int resolutionIndex, ScanColour colour, int sizeIndex, bool raw)
{
    const Resolution &resolution = resolutionOf(resolutionIndex);
    // Callers check the index; the guard keeps the table read in bounds.
    const PaperSize &paper = paperSizes[sizeIndex >= 0 && sizeIndex < 5 ? sizeIndex : 0];
    const bool blackAndWhite = colour == ScanColour::BlackAndWhite;

    PageGeometry g;
    g.scanHorizontalDpi = resolution.scanHorizontal;
    g.scanVerticalDpi = resolution.scanVertical;
    g.pixelsPerLine = roundUp(int(float(resolution.scanHorizontal) * paper.width), 32);
    g.lines = int(float(resolution.scanVertical) * paper.height);
    g.scanBitsPerPixel = colour == ScanColour::Colour ? 24 : 8;
    g.dataKind = raw ? ScanDataKind::RawLines : ScanDataKind::Jpeg;

    g.outputDpi = resolution.output;
    g.outputWidth = roundUp(int(float(resolution.output) * paper.width), blackAndWhite ? 32 : 4);
    // Tenths keep the half of 200 dpi: 300 * 10 / 200 is 15. A4's 3507 scan lines then give 35070
    // / 15 = 2338 output lines.
    g.verticalRatio = resolution.scanVertical * 10 / resolution.output;
    g.outputLines = g.lines * 10 / g.verticalRatio;
    g.outputBitsPerPixel = blackAndWhite ? 1 : colour == ScanColour::Grey ? 8 : 24;
    g.fileKind = raw ? PageFileKind::Bmp : PageFileKind::Jpeg;
    return g;
}

bool validScanSettings(const UIStruct_scanSettings &settings)
{
    // The bounds follow the five rows of each table and the three ScanColour values.
    return settings.originalSize >= 0 && settings.originalSize <= 4 && settings.color >= 0
        && settings.color <= 2 && settings.dpi >= 0 && settings.dpi <= 4;
}
