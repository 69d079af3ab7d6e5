#pragma once

#include "scan/JpegErrorTrap.h"

#include <cstdint>
#include <cstdio>

// Writes a page file as a baseline JPEG, one row after another, to an open
// file. A fatal libjpeg error (a full disk among them) fails the call that
// met it and every call after it; the panel goes on.
class JpegPageEncoder
{
public:
    JpegPageEncoder() = default;
    ~JpegPageEncoder();
    JpegPageEncoder(const JpegPageEncoder &) = delete;
    JpegPageEncoder &operator=(const JpegPageEncoder &) = delete;

    // `components` 1 (grey) or 3 (RGB); libjpeg's defaults with `quality`
    // and baseline forced. 0, or -1.
    int start(std::FILE *file, int width, int height, int components, int quality);
    // One row of width × components bytes; 0, or -1.
    int writeRow(const uint8_t *row);
    // Completes the file (every row must have been written); 0, or -1.
    int finish();

private:
    void destroy();

    jpeg_compress_struct m_cinfo {};
    JpegErrorTrap m_trap {};
    bool m_created = false;
    bool m_failed = false;
};
