/*
 * Turns the library's lines into a page file of fixed width and height, with a preview beside it.
 * begin opens the file and writes the BMP header or starts the JPEG encoder; writeLine cuts or
 * pads each line and passes it to writeRow, which feeds the preview and then the file; finish adds
 * the missing rows and closes. A failed row sets m_failed, after which writeLine and finish return
 * 102 until begin starts a new page.
 */
#include "scan/ScanPageWriter.h"

#include "scan/BmpFile.h"
#include "scan/ScanFiles.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr int fileFailure = 102;
constexpr uint8_t white = 0xFF;

// One byte of a one-bit line as eight grey bytes, most significant bit
// first: a set bit is white.
struct BitExpansion
{
    // 0xA0, for example, becomes 255, 0, 255 and five zeros.
    uint8_t bytes[256][8];
    BitExpansion()
    {
        for (int value = 0; value < 256; ++value)
            for (int bit = 0; bit < 8; ++bit)
                bytes[value][bit] = (value & (0x80 >> bit)) ? white : 0;
    }
};

bool isJpeg(const PageGeometry &g)
{
    return g.fileKind == PageFileKind::Jpeg;
}

} // namespace

ScanPageWriter::~ScanPageWriter()
{
    abandon();
}

int ScanPageWriter::begin(const QString &path, const PageGeometry &g, const QString &previewPath)
{
    abandon();
    m_geometry = g;
    m_lines = 0;
    m_failed = false;
    m_previewPath = previewPath;
    const int channels = g.outputBitsPerPixel == 24 ? 3 : 1;
    // One byte a component, also for one-bit pages, whose pixels are packed into bits again only
    // for a BMP.
    m_picture.assign(size_t(g.outputWidth) * size_t(channels), white);
    if (!previewPath.isEmpty())
        m_preview.begin(g.outputWidth, g.outputLines, channels, isJpeg(g) ? path : QString());
    m_file = createScanFile(path);
    if (!m_file)
        return fileFailure;
    if (isJpeg(g)) {
        if (m_encoder.start(m_file, g.outputWidth, g.outputLines, channels, jpegQuality) != 0) {
            abandon();
            return fileFailure;
        }
        return 0;
    }
    m_bmpRow.assign(size_t(BmpFile::rowStride(g.outputWidth, g.outputBitsPerPixel)), 0);
    uint8_t header[2048];
    const int size = BmpFile::writeBmpHeader(
        header, sizeof header, { g.outputWidth, g.outputLines, g.outputBitsPerPixel, g.outputDpi });
    if (size < 0 || std::fwrite(header, 1, size_t(size), m_file) != size_t(size)) {
        abandon();
        return fileFailure;
    }
    return 0;
}

int ScanPageWriter::writeLine(const uint8_t *line, int pixels)
{
    if (!m_file || m_failed)
        return fileFailure;
    // begin has already given the height to the BMP header or the encoder, so a surplus line is
    // skipped and counts as a success.
    if (m_lines >= m_geometry.outputLines)
        return 0;
    const int width = m_geometry.outputWidth;
    const int kept = std::clamp(pixels, 0, width);
    if (m_geometry.outputBitsPerPixel == 1) {
        static const BitExpansion expansion;
        uint8_t *row = m_picture.data();
        // With 20 pixels kept, two bytes go through the table and the loop after it takes pixels
        // 16 to 19 from the upper half of line[2].
        const int wholeBytes = kept / 8;
        for (int i = 0; i < wholeBytes; ++i)
            std::memcpy(row + 8 * i, expansion.bytes[line[i]], 8);
        for (int x = wholeBytes * 8; x < kept; ++x)
            row[x] = (line[x >> 3] & (0x80 >> (x & 7))) ? white : 0;
        std::memset(row + kept, white, size_t(width - kept));
        return writeRow(row);
    }
    // A line at least as wide as the page is the row itself.
    if (kept == width)
        return writeRow(line);
    const int channels = m_geometry.outputBitsPerPixel / 8;
    std::memcpy(m_picture.data(), line, size_t(kept) * size_t(channels));
    std::memset(m_picture.data() + size_t(kept) * size_t(channels), white,
        size_t(width - kept) * size_t(channels));
    return writeRow(m_picture.data());
}

int ScanPageWriter::writeRow(const uint8_t *picture)
{
    const PageGeometry &g = m_geometry;
    if (!m_previewPath.isEmpty())
        m_preview.addRow(picture);
    bool ok = false;
    if (isJpeg(g)) {
        ok = m_encoder.writeRow(picture) == 0;
    } else {
        uint8_t *row = m_bmpRow.data();
        if (g.outputBitsPerPixel == 1) {
            // The loop below only ORs bits in, so what the previous row left must be cleared
            // first.
            std::memset(row, 0, m_bmpRow.size());
            for (int x = 0; x < g.outputWidth; ++x)
                row[x >> 3] |= picture[x] >= 128 ? uint8_t(0x80 >> (x & 7)) : 0;
        } else if (g.outputBitsPerPixel == 24) {
            BmpFile::rgbToBgr(row, int(m_bmpRow.size()), picture, g.outputWidth * 3);
        } else {
            std::memcpy(row, picture, size_t(g.outputWidth));
        }
        ok = std::fwrite(row, 1, m_bmpRow.size(), m_file) == m_bmpRow.size();
    }
    if (!ok) {
        m_failed = true;
        return fileFailure;
    }
    // Counted only once written: finish pads from this number up to outputLines.
    ++m_lines;
    return 0;
}

int ScanPageWriter::finish()
{
    if (!m_file || m_failed) {
        abandon();
        return fileFailure;
    }
    // The buffer may still hold the last line that was made up in it.
    std::memset(m_picture.data(), white, m_picture.size());
    while (m_lines < m_geometry.outputLines) {
        if (writeRow(m_picture.data()) != 0) {
            abandon();
            return fileFailure;
        }
    }
    bool ok = !isJpeg(m_geometry) || m_encoder.finish() == 0;
    // The calls stand to the left of ok so that flush and close run even after a failure. The
    // encoder ends before them, while the file is still open.
    ok = std::fflush(m_file) == 0 && ok;
    ok = std::fclose(m_file) == 0 && ok;
    // Cleared before the result is checked, so that a later abandon does not close the file twice.
    m_file = nullptr;
    if (!ok)
        return fileFailure;
    if (!m_previewPath.isEmpty() && m_preview.save(m_previewPath) != 0)
        qDebug() << "[ScanPageWriter] no preview" << m_previewPath;
    return 0;
}

void ScanPageWriter::abandon()
{
    // With no file open this changes nothing, which lets begin and the destructor call it at any
    // time, also after finish.
    if (!m_file)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    m_failed = true;
}
