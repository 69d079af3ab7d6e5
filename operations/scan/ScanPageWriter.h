#pragma once

#include "scan/JpegPageEncoder.h"
#include "scan/ScanGeometry.h"
#include "scan/ScanPreview.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

// Writes the page file from the lines the image library delivers: a JPEG at
// quality 75 (one grey or three RGB components; one-bit lines become 0 and
// 255), or a BMP in raw mode; and, from the same rows, the page's preview.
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

    // Creates the page file and writes its header; 0, or 102. The preview
    // goes to `previewPath` when the page is complete (none when empty).
    int begin(
        const QString &path, const PageGeometry &geometry, const QString &previewPath = QString());
    // One line of the library: `pixels` wide, in the page's bits a pixel. A
    // line beyond the page's last is dropped. 0, or 102.
    int writeLine(const uint8_t *line, int pixels);
    // Makes up the missing lines with white and completes the file; 0, or
    // 102. A preview that cannot be written is only logged.
    int finish();
    // Closes an unfinished file (the page failed).
    void abandon();

    int linesWritten() const { return m_lines; }

private:
    // Writes one row of the picture (grey or RGB bytes, the page's width).
    int writeRow(const uint8_t *picture);

    PageGeometry m_geometry;
    std::FILE *m_file = nullptr;
    JpegPageEncoder m_encoder;
    ScanPreview m_preview;
    QString m_previewPath;
    std::vector<uint8_t> m_picture; // a row made up from a library line
    std::vector<uint8_t> m_bmpRow; // the same row as the BMP stores it
    int m_lines = 0;
    bool m_failed = false;
};
