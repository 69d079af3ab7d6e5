#pragma once

#include "scan/JpegErrorTrap.h"

#include <cstdint>
#include <cstdio>

// Reads the JPEG page the scanner sent, one row after another, from an open
// file. A fatal libjpeg error fails the call that met it (and every call
// after it) instead of ending the panel.
class JpegPageDecoder
{
public:
    JpegPageDecoder() = default;
    ~JpegPageDecoder();
    JpegPageDecoder(const JpegPageDecoder &) = delete;
    JpegPageDecoder &operator=(const JpegPageDecoder &) = delete;

    // Reads the header and starts decompression; 0, or -1 for a file that is
    // no JPEG libjpeg can read.
    int open(std::FILE *file);
    int width() const;
    int height() const;
    int components() const;
    // Reads up to `rows` rows of `rowBytes` bytes each (at least width ×
    // components) into `out`; the rows read, or -1 after a libjpeg error or
    // when the data ended before the picture.
    int readRows(uint8_t *out, int rows, int rowBytes);
    void close();

private:
    jpeg_decompress_struct m_cinfo {};
    JpegErrorTrap m_trap {};
    bool m_created = false;
    bool m_failed = false;
};
