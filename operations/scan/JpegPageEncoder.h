#pragma once

#include "scan/JpegErrorTrap.h"

#include <cstdint>
#include <cstdio>
#include <vector>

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
    // One row of width × components bytes; 0, or -1. Rows are kept until
    // they fill one row of the encoder's blocks (8 or 16 rows), which is
    // then encoded at once: a caller that hands rows over one at a time
    // between other work (the scan road's bands) would otherwise make the
    // encoder find its state out of the cache at every row.
    int writeRow(const uint8_t *row);
    // `count` rows `stride` bytes apart, encoded straight from there.
    int writeRows(const uint8_t *first, int count, size_t stride);
    // Completes the file (every row must have been written); 0, or -1.
    int finish();

private:
    void destroy();
    // Encodes the rows kept by writeRow.
    int writeKept();
    int encode(const uint8_t *first, int count, size_t stride);

    jpeg_compress_struct m_cinfo {};
    std::vector<uint8_t> m_kept;
    size_t m_rowBytes = 0;
    int m_keptRows = 0;
    int m_groupRows = 1;
    JpegErrorTrap m_trap {};
    bool m_created = false;
    bool m_failed = false;
};
