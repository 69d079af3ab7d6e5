#pragma once

#include "scan/JpegErrorTrap.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

// Reads the JPEG page the scanner sent, one row after another, from an open
// file. A fatal libjpeg error fails the call that met it (and every call
// after it) instead of ending the panel.
//
// The header is read apart from the picture, so that a size the scan never
// asked for is refused before libjpeg allocates for it. A sequential picture
// is decoded a row of blocks at a time; a progressive (or any multi-scan)
// picture is held whole as coefficients until its last scan, and is taken
// only while that fits `maxHeldBytes`.
class JpegPageDecoder
{
public:
    // The most a picture may hold whole while it is decoded: a progressive
    // page at 300 dpi of any size and colour (53 MB of coefficients for A4
    // in colour). A colour A4 page at 1200 dpi would hold 417 MB.
    static constexpr long maxHeldBytes = 64L << 20;

    JpegPageDecoder() = default;
    ~JpegPageDecoder();
    JpegPageDecoder(const JpegPageDecoder &) = delete;
    JpegPageDecoder &operator=(const JpegPageDecoder &) = delete;

    // A flag that, once set, ends the decoding where it is (start and
    // readRows then fail, and cancelled() says why); null for none.
    void watchCancel(const std::atomic<bool> *cancel) { m_cancel = cancel; }
    bool cancelled() const { return m_cancelled; }

    // Reads the header only; 0, or -1 for a file that is no JPEG libjpeg can
    // read.
    int open(std::FILE *file);
    // The picture's size, as the header declares it until start.
    int width() const;
    int height() const;
    int components() const;
    // Starts decompression; 0, or -1 when the data is broken, ends early,
    // a progressive picture has more scans than any page needs or would
    // hold more than maxHeldBytes, or the cancel came.
    int start();
    // Reads up to `rows` rows of `rowBytes` bytes each (at least width ×
    // components) into `out`; the rows read, or -1 after a libjpeg error or
    // when the data ended before the picture.
    int readRows(uint8_t *out, int rows, int rowBytes);
    // After the last row: 0 when the picture ends as a JPEG does (its end
    // marker before the end of the data), else -1.
    int finish();
    void close();

private:
    // One libjpeg step under the trap: 0, or -1 when it failed or the data
    // ended early.
    int runStep(void (*step)(j_decompress_ptr));
    // libjpeg's progress monitor: called between rows of blocks and scans.
    static void watch(j_common_ptr cinfo);

    jpeg_decompress_struct m_cinfo {};
    JpegErrorTrap m_trap {};
    jpeg_progress_mgr m_progress {};
    bool m_created = false;
    bool m_started = false;
    bool m_failed = false;
    const std::atomic<bool> *m_cancel = nullptr;
    bool m_cancelled = false;
};
