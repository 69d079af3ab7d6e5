#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// The scanner channel as the printer sees it (TCP 53010, or the bulk
// endpoints of USB interface 0).
//
// Command, 8 bytes:       53 ('S')  letter  00 00 00 00 00 00
//   "Si" is followed in the same write by the 160-byte scan information.
// Status reply, 8 bytes:  73 ('s')  result  value  00  00 00 00 00
// Data header, 8 bytes:   64 ('d')  flag    00     00  length (LE32)
//   followed by `length` bytes of page data.
struct ScannerProtocol
{
    static constexpr std::size_t commandSize = 8;
    static constexpr std::size_t infoSize = 160;
    static constexpr std::size_t replySize = 8;
    static constexpr uint8_t commandMark = 'S';
    static constexpr uint8_t statusMark = 's';
    static constexpr uint8_t dataMark = 'd';

    enum Letter : uint8_t {
        Lock = 'l',
        Unlock = 'u',
        Start = 'i',
        Abort = 'a',
        Finish = 'f',
    };

    static uint32_t u32(const uint8_t *p)
    {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    static int32_t i32(const uint8_t *p) { return int32_t(u32(p)); }
    static void putU32(uint8_t *p, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(value >> (8 * i));
    }

    static void writeStatus(uint8_t *out, uint8_t result, uint8_t value)
    {
        const uint8_t reply[replySize] = { statusMark, result, value, 0, 0, 0, 0, 0 };
        for (std::size_t i = 0; i < replySize; ++i)
            out[i] = reply[i];
    }
    static void writeDataHeader(uint8_t *out, uint32_t length)
    {
        out[0] = dataMark;
        out[1] = out[2] = out[3] = 0;
        putU32(out + 4, length);
    }
};

// What the scanner reads from the scan information block (offsets in bytes,
// all fields little-endian 32-bit):
//    0 feeder flag        52 JPEG flag          72 2 grey/b&w, 4 colour
//   76 bits per pixel     88 horizontal dpi     92 vertical dpi
//   96 left offset       104 pixels per line   108 lines
//  136 JPEG flag again
// The rest is constant (area, ranges, date) and only journaled.
struct ScanRequest
{
    bool feeder = false;
    bool jpeg = false;
    int bitsPerPixel = 0; // 8 or 24
    int horizontalDpi = 0;
    int verticalDpi = 0;
    int pixelsPerLine = 0;
    int lines = 0;

    int channels() const { return bitsPerPixel == 24 ? 3 : 1; }
    std::size_t lineBytes() const { return std::size_t(pixelsPerLine) * std::size_t(channels()); }

    // False for a block the scanner cannot scan: unknown depth, a colour code
    // that contradicts it, or a page outside what it (and JPEG) can hold.
    static bool parse(const uint8_t *info, ScanRequest &out);
};

inline bool ScanRequest::parse(const uint8_t *info, ScanRequest &out)
{
    // JPEG's own limit; the widest real page is 10208 pixels.
    constexpr int maxSide = 65500;
    ScanRequest request;
    request.feeder = ScannerProtocol::u32(info + 0) != 0;
    request.jpeg = ScannerProtocol::u32(info + 52) != 0;
    request.bitsPerPixel = ScannerProtocol::i32(info + 76);
    request.horizontalDpi = ScannerProtocol::i32(info + 88);
    request.verticalDpi = ScannerProtocol::i32(info + 92);
    request.pixelsPerLine = ScannerProtocol::i32(info + 104);
    request.lines = ScannerProtocol::i32(info + 108);
    const int32_t colourCode = ScannerProtocol::i32(info + 72);
    const bool depthOk = (request.bitsPerPixel == 8 && colourCode == 2)
        || (request.bitsPerPixel == 24 && colourCode == 4);
    if (!depthOk || request.horizontalDpi <= 0 || request.verticalDpi <= 0
        || request.pixelsPerLine <= 0 || request.pixelsPerLine > maxSide || request.lines <= 0
        || request.lines > maxSide)
        return false;
    out = request;
    return true;
}

} // namespace sim
