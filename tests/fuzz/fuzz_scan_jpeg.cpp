// A JPEG page from the scanner, read back a band at a time as the
// post-processing does. The first byte chooses grey or colour; the page is
// 4 × 6 inches at 100 dots per inch (1216 by 1800 scan pixels).

#include "scan/ScanLineReader.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/tmpscan.jpg");
    std::FILE *file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file)
        return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    const ScanColour colour = data[0] & 1 ? ScanColour::Colour : ScanColour::Grey;
    const PageGeometry geometry = PageGeometry::compute(0, colour, 4, false);
    ScanLineReader reader;
    if (reader.open(path, geometry) != 0)
        return 0;
    // An exactly sized band: a row written past it is a report.
    std::vector<uint8_t> band(size_t(3) * size_t(geometry.scanLineBytes()));
    for (int line = 0; line < geometry.lines; line += 3) {
        if (reader.readBand(band.data(), 3) != 0)
            break;
    }
    return 0;
}
