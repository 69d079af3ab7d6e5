/*
 * Builds the leading bytes of a BMP page and reorders its colour pixels, all in buffers the caller
 * owns. The header is stored byte by byte, so it comes out little-endian on any machine, and its
 * image size rests on the same padded stride that the stored rows must follow.
 */
#include "scan/BmpFile.h"

namespace {

void put16(uint8_t *out, int offset, uint32_t value)
{
    out[offset] = uint8_t(value);
    out[offset + 1] = uint8_t(value >> 8);
}

void put32(uint8_t *out, int offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = uint8_t(value >> (8 * i));
}

} // namespace

// Rounds the row's bits up to whole 32-bit words: 10 pixels of 24 bits make 240, (240 + 31) / 32
// gives 8 words, so 32 bytes. The 64-bit product keeps a wide row from overflowing before the
// division.
int BmpFile::rowStride(int width, int bitsPerPixel)
{
    return int((int64_t(width) * bitsPerPixel + 31) / 32 * 4);
}

// File header (14 bytes) and information header (40 bytes), little-endian:
//    0  "BM"            2  file size          6  0 0      10  pixel offset
//   14  40             18  width             22  -height (rows top-down)
//   26  1 plane        28  bits per pixel    30  0 (no compression)
//   34  image size     38  x pixels/metre    42  y pixels/metre
//   46  palette colours                      50  0
//   54  palette: blue, green, red, 0 for each grey level
int BmpFile::writeBmpHeader(uint8_t *out, int outSize, const Image &image)
{
    const int entries = image.bitsPerPixel <= 8 ? 1 << image.bitsPerPixel : 0;
    const int headerSize = 54 + 4 * entries;
    if (!out || outSize < headerSize)
        return -1;
    const uint32_t imageSize
        = uint32_t(rowStride(image.width, image.bitsPerPixel)) * uint32_t(image.height);
    const uint32_t pixelsPerMetre = uint32_t(double(image.dpi) * 39.374);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, uint32_t(headerSize) + imageSize);
    put32(out, 6, 0);
    put32(out, 10, uint32_t(headerSize));
    put32(out, 14, 40);
    put32(out, 18, uint32_t(image.width));
    put32(out, 22, uint32_t(-image.height));
    put16(out, 26, 1);
    put16(out, 28, uint32_t(image.bitsPerPixel));
    put32(out, 30, 0);
    put32(out, 34, imageSize);
    put32(out, 38, pixelsPerMetre);
    put32(out, 42, pixelsPerMetre);
    put32(out, 46, uint32_t(entries));
    put32(out, 50, 0);
    // Spreads the levels evenly: with 16 entries, entry 1 is 17 and entry 15 is 255. A single
    // entry would divide by zero, hence the second condition.
    for (int i = 0; i < entries && entries >= 2; ++i) {
        const uint8_t grey = uint8_t(i * 255 / (entries - 1));
        uint8_t *entry = out + 54 + 4 * i;
        entry[0] = entry[1] = entry[2] = grey;
        entry[3] = 0;
    }
    return headerSize;
}

int BmpFile::rgbToBgr(
    uint8_t *destination, int destinationSize, const uint8_t *source, int sourceSize)
{
    if (!destination || !source || destinationSize < sourceSize)
        return -1;
    // Red is kept aside before its byte is overwritten, which is what makes in-place use work.
    // Bytes after the last whole pixel are not written.
    for (int i = 0; i + 2 < sourceSize; i += 3) {
        const uint8_t red = source[i];
        destination[i + 1] = source[i + 1];
        destination[i] = source[i + 2];
        destination[i + 2] = red;
    }
    return 0;
}
