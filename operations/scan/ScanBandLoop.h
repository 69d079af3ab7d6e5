#pragma once

#include <atomic>

struct ScanParameters;

// Post-processing of one received page: the data file is read back three
// scan lines at a time, each band goes through the image library, and the
// lines it delivers are written to the page file and, scaled down, to its
// preview "prvw_<page file name>" beside it. The percent moves on from where
// the data phase left it towards 99.
//
// Memory is bounded whatever the page: one band of scan lines, one fixed
// output buffer, one row of the page file, and what the JPEG decoder may
// hold whole of a progressive page (JpegPageDecoder::maxHeldBytes).
class ScanBandLoop
{
public:
    static constexpr int bandLines = 3;
    static constexpr int outputBufferBytes = 655360;

    // 0 when the page file is complete; 101 when `cancel` was set before the
    // last band (seen also while the scanner's JPEG is decoded); 102 when a
    // file cannot be read or written; 103 when the data cannot be decoded or
    // the library refuses the page. A failed page file may be left
    // incomplete.
    static int run(ScanParameters &block, const std::atomic<bool> *cancel = nullptr);
};
