#include "scan/ScannerPacket.h"

#include <cstring>

namespace {

void put32(uint8_t *out, int offset, int32_t value)
{
    const uint32_t bits = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out[offset + i] = uint8_t(bits >> (8 * i));
}

void put16(uint8_t *out, int offset, int value)
{
    out[offset] = uint8_t(value & 0xff);
    out[offset + 1] = uint8_t((value >> 8) & 0xff);
}

} // namespace

void ScannerPacket::writeCommand(char *out, Command command)
{
    std::memset(out, 0, commandSize);
    out[0] = 'S';
    out[1] = char(command);
}

ScannerPacket::Reply ScannerPacket::parseReply(const uint8_t *reply8)
{
    Reply reply;
    if (reply8[0] == 'd') {
        reply.kind = Reply::Kind::Data;
        reply.flag = reply8[1];
        reply.length = uint32_t(reply8[4]) | uint32_t(reply8[5]) << 8 | uint32_t(reply8[6]) << 16
            | uint32_t(reply8[7]) << 24;
    } else if (reply8[0] == 's') {
        reply.kind = Reply::Kind::Status;
        reply.result = reply8[1];
        reply.value = reply.result == 0 ? reply8[2] : -1;
        if (reply.result <= 1)
            reply.state = reply.result;
        else
            reply.error = reply.result;
    }
    return reply;
}

// The scan information, little-endian, every field 32 bits unless noted:
//
//     0  feeder flag           4  0                  8  0
//    12  year (16 bits), month, day, hour, minute (8 bits each), UTC
//    18  minutes west of UTC (16 bits)
//    20  8500: scan area width, 1/1000 inch
//    24  scan area length: 14000 with the feeder, 11700 on the glass
//    28  -127  32  127  36  1  40  -127  44  127  48  1
//    52  JPEG flag            56  7               60  5100
//    64  -945                 68  1000
//    72  2 grey or b&w, 4 colour                  76  bits per pixel
//    80  0                    84  0
//    88  horizontal dpi       92  vertical dpi
//    96  left offset (feeder only)               100  0
//   104  pixels per line     108  lines          112  0 x 24
//   136  JPEG flag           140  1   144  0   148  1   152  0   156  0
void ScannerPacket::writeScanInfo(
    uint8_t *out, const PageRequest &page, std::time_t now, int minutesWest)
{
    std::memset(out, 0, infoSize);
    std::tm utc {};
    gmtime_r(&now, &utc);
    put32(out, 0, page.feeder ? 1 : 0);
    put16(out, 12, utc.tm_year + 1900);
    out[14] = uint8_t(utc.tm_mon + 1);
    out[15] = uint8_t(utc.tm_mday);
    out[16] = uint8_t(utc.tm_hour);
    out[17] = uint8_t(utc.tm_min);
    put16(out, 18, minutesWest);
    put32(out, 20, 8500);
    put32(out, 24, page.feeder ? 14000 : 11700);
    put32(out, 28, -127);
    put32(out, 32, 127);
    put32(out, 36, 1);
    put32(out, 40, -127);
    put32(out, 44, 127);
    put32(out, 48, 1);
    put32(out, 52, page.jpeg ? 1 : 0);
    put32(out, 56, 7);
    put32(out, 60, 5100);
    put32(out, 64, -945);
    put32(out, 68, 1000);
    put32(out, 72, page.colour ? 4 : 2);
    put32(out, 76, page.bitsPerPixel);
    put32(out, 88, page.horizontalDpi);
    put32(out, 92, page.verticalDpi);
    // The feeder centres the sheet on its 8.5-inch path.
    const int leftOffset
        = page.feeder ? int((float(page.horizontalDpi) * 8.5f - float(page.pixelsPerLine)) / 2) : 0;
    put32(out, 96, leftOffset);
    put32(out, 104, page.pixelsPerLine);
    put32(out, 108, page.lines);
    put32(out, 136, page.jpeg ? 1 : 0);
    put32(out, 140, 1);
    put32(out, 148, 1);
}
