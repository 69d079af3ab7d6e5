#pragma once

#include <cstdint>

struct UIStruct_scanSettings;

// The scan screen's colour choice (`color` of the settings).
enum class ScanColour { Colour = 0, BlackAndWhite = 1, Grey = 2 };

// How the scanner sends the page.
enum class ScanDataKind { RawLines = 0, Jpeg = 2 };
// What the page file holds.
enum class PageFileKind { Bmp = 1, Jpeg = 2 };

// The numbers of one page, from the screen's resolution, colour and size
// choices. Products are single precision and truncate, as the scanner and
// the image library expect them.
struct PageGeometry
{
    // What the scanner is asked for.
    int scanHorizontalDpi = 0;
    int scanVerticalDpi = 0;
    int pixelsPerLine = 0; // rounded up to a multiple of 32
    int lines = 0;
    int scanBitsPerPixel = 0; // 8 or 24
    ScanDataKind dataKind = ScanDataKind::Jpeg;

    // What the page file holds.
    int outputDpi = 0; // both directions
    int outputWidth = 0; // rounded up to 32 pixels for black-and-white, else to 4
    int outputLines = 0;
    int outputBitsPerPixel = 0; // 1, 8 or 24
    PageFileKind fileKind = PageFileKind::Jpeg;

    // Scan lines per output line, in tenths: 30 for 300 to 100 dpi, 5 for
    // 600 to 1200.
    int verticalRatio = 0;

    int scanChannels() const { return scanBitsPerPixel == 24 ? 3 : 1; }
    int scanLineBytes() const { return pixelsPerLine * scanBitsPerPixel / 8; }
    int outputLineBytes() const { return outputWidth * outputBitsPerPixel / 8; }
    int64_t expectedBytes() const { return int64_t(lines) * pixelsPerLine * scanBitsPerPixel / 8; }
    // The image library's scales, 10000 being 1:1.
    int scaleX() const;
    int scaleY() const;

    // Resolution index 0 to 4 (any other as 2), size index 0 to 4; `raw`
    // asks for raw lines and a BMP page file.
    static PageGeometry compute(int resolutionIndex, ScanColour colour, int sizeIndex, bool raw);
    // The dots per inch written into the page file for a resolution index.
    static int outputDpiOf(int resolutionIndex);
};

// Whether the screen's choices lie inside the tables: size, colour and
// resolution index each 0 to 4, 0 to 2, 0 to 4. Nothing is sent to the
// scanner for anything else.
bool validScanSettings(const UIStruct_scanSettings &settings);
