#pragma once

#include "scan/JpegErrorTrap.h"

#include <cstdint>
#include <cstdio>

// Reads the JPEG page the scanner sent, one row after another, from an open
// file. A fatal libjpeg error fails the call that met it (and every call
// after it) instead of ending the panel.
//
// The header is read apart from the picture, so that a size the scan never
// asked for is refused before libjpeg allocates for it: a progressive
// picture is decoded whole into memory when decompression starts.
class JpegPageDecoder
{
public:
    JpegPageDecoder() = default;
    ~JpegPageDecoder();
    JpegPageDecoder(const JpegPageDecoder &) = delete;
    JpegPageDecoder &operator=(const JpegPageDecoder &) = delete;

    // Reads the header only; 0, or -1 for a file that is no JPEG libjpeg can
    // read.
    int open(std::FILE *file);
    // The picture's size, as the header declares it until start.
    int width() const;
    int height() const;
    int components() const;
    // Starts decompression; 0, or -1 when the data is broken, ends early or
    // a progressive picture has more scans than any page needs.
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

    jpeg_decompress_struct m_cinfo {};
    JpegErrorTrap m_trap {};
    jpeg_progress_mgr m_progress {};
    bool m_created = false;
    bool m_started = false;
    bool m_failed = false;
};
