#pragma once

#include <cstdint>
#include <ctime>

// The scanner channel's packets.
//
// Command, 8 bytes, one write:
//   offset 0  53        'S'
//   offset 1  ll        'l' lock, 'u' unlock, 'i' start a page, 'a' abort,
//                       'f' finish a feeder page
//   offset 2  00 x 6
// "Si" carries the 160-byte scan information right behind it (168 bytes).
//
// Reply, 8 bytes, one read:
//   status:       73 ('s')  result  value  --  -- -- -- --
//   data header:  64 ('d')  flag    --     --  length (LE32, unsigned)
// A data header is followed by exactly `length` bytes of page data; the
// value of a status counts only when its result is 0.
class ScannerPacket
{
public:
    static constexpr int commandSize = 8;
    static constexpr int replySize = 8;
    static constexpr int infoSize = 160;

    enum Command : char {
        Lock = 'l',
        Unlock = 'u',
        Start = 'i',
        Abort = 'a',
        Finish = 'f',
    };

    static void writeCommand(char *out, Command command);

    // One reply, read as the scan job needs it.
    struct Reply
    {
        enum class Kind { Data, Status, Other };
        Kind kind = Kind::Other;
        uint32_t length = 0; // data header
        uint8_t flag = 0; // data header; kept, not used
        // Status: a result of 0 or 1 is the page-end state (1: the feeder
        // holds another page) with error 0; 2 and above is the error.
        int result = 0;
        int value = -1; // byte 2 when the result is 0, else -1
        int state = 0;
        int error = 0;
    };
    static Reply parseReply(const uint8_t *reply8);

    // What the scan information tells the scanner about the page.
    struct PageRequest
    {
        bool feeder = false;
        bool jpeg = false;
        bool colour = false;
        int bitsPerPixel = 0;
        int horizontalDpi = 0;
        int verticalDpi = 0;
        int pixelsPerLine = 0;
        int lines = 0;
    };
    // Fills the 160-byte scan information for the moment `now` (seconds are
    // not sent) in a zone `minutesWest` of UTC.
    static void writeScanInfo(
        uint8_t *out160, const PageRequest &page, std::time_t now, int minutesWest);
};
