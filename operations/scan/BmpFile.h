#pragma once

#include <cstdint>

// The BMP form of a raw-mode page file: rows stored top-down, with a grey
// palette for 8 bits a pixel or fewer.
class BmpFile
{
public:
    struct Image
    {
        int width = 0;
        int height = 0;
        int bitsPerPixel = 0;
        int dpi = 0;
    };

    // Writes the file header, the information header and the palette into
    // `out`; their size, or -1 when `outSize` is too small.
    static int writeBmpHeader(uint8_t *out, int outSize, const Image &image);
    // Bytes of one stored row: rows are padded to four bytes.
    static int rowStride(int width, int bitsPerPixel);
    // Swaps the first and third byte of every 3-byte pixel of `source` into
    // `destination` (which may be `source`); -1 for a null pointer or a
    // destination smaller than the source.
    static int rgbToBgr(
        uint8_t *destination, int destinationSize, const uint8_t *source, int sourceSize);
};
