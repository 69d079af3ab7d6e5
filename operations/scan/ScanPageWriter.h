#pragma once

#include "scan/JpegPageEncoder.h"
#include "scan/ScanGeometry.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

// Writes the page file from the lines the image library delivers: a JPEG at
// quality 75 (one grey or three RGB components; one-bit lines become 0 and
// 255), or a BMP in raw mode.
//
// The page has the panel's width and line count whatever the library's
// lines measure: a longer line is cut, a shorter one and every missing line
// are made up with white, so the page never gets a dark edge.
class ScanPageWriter
{
public:
    ScanPageWriter() = default;
    ~ScanPageWriter();
    ScanPageWriter(const ScanPageWriter &) = delete;
    ScanPageWriter &operator=(const ScanPageWriter &) = delete;

    static constexpr int jpegQuality = 75;

    // Creates the page file and writes its header; 0, or 102.
    int begin(const QString &path, const PageGeometry &geometry);
    // One line of the library: `pixels` wide, in the page's bits a pixel. A
    // line beyond the page's last is dropped. 0, or 102.
    int writeLine(const uint8_t *line, int pixels);
    // Makes up the missing lines with white and completes the file; 0, or 102.
    int finish();
    // Closes an unfinished file (the page failed).
    void abandon();

    int linesWritten() const { return m_lines; }

private:
    int writeRow();

    PageGeometry m_geometry;
    std::FILE *m_file = nullptr;
    JpegPageEncoder m_encoder;
    std::vector<uint8_t> m_row;
    int m_lines = 0;
    bool m_failed = false;
};
