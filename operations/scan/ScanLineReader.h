#pragma once

#include "scan/JpegPageDecoder.h"
#include "scan/ScanGeometry.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdio>

// Reads the received page back from the data file a band at a time: raw
// lines as they came, or the scanner's JPEG decoded row by row. Only a JPEG
// whose rows are exactly the scan line and whose height is at most the
// page's is taken, so a row never lands past the band buffer and the decoder
// never holds more than a page.
class ScanLineReader
{
public:
    ScanLineReader() = default;
    ~ScanLineReader();
    ScanLineReader(const ScanLineReader &) = delete;
    ScanLineReader &operator=(const ScanLineReader &) = delete;

    // 0; 102 when the file does not open; 103 for a JPEG that cannot be read,
    // whose width or components differ from the scan line or that is taller
    // than the page; 101 when `cancel` was set while the JPEG was decoded
    // (a progressive one is decoded whole here).
    int open(const QString &path, const PageGeometry &geometry,
        const std::atomic<bool> *cancel = nullptr);
    // Fills `lines` scan lines of `band`; lines the data does not hold are
    // white. 0, 103 when the JPEG breaks off or cannot be decoded, or 101
    // when the cancel came while it was decoded.
    int readBand(uint8_t *band, int lines);
    // After the page's last band: 0, or 103 when the JPEG's rows did not
    // all arrive or its data broke off before its end. Closes the file.
    int finish();
    void close();

private:
    PageGeometry m_geometry;
    std::FILE *m_file = nullptr;
    JpegPageDecoder m_decoder;
    bool m_jpeg = false;
};
