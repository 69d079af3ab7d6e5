#include "scan/ScanPageWriter.h"

#include "scan/BmpFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int fileFailure = 102;
constexpr uint8_t white = 0xFF;

bool isJpeg(const PageGeometry &g)
{
    return g.fileKind == PageFileKind::Jpeg;
}

// The page file is new each time and never follows a link.
std::FILE *createPageFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd
        = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE *file = ::fdopen(fd, "wb+");
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

ScanPageWriter::~ScanPageWriter()
{
    abandon();
}

int ScanPageWriter::begin(const QString &path, const PageGeometry &g)
{
    abandon();
    m_geometry = g;
    m_lines = 0;
    m_failed = false;
    m_file = createPageFile(path);
    if (!m_file)
        return fileFailure;
    if (isJpeg(g)) {
        // One-bit lines are written as grey bytes of 0 and 255.
        m_row.assign(size_t(g.outputWidth) * (g.outputBitsPerPixel == 24 ? 3 : 1), white);
        const int components = g.outputBitsPerPixel == 24 ? 3 : 1;
        if (m_encoder.start(m_file, g.outputWidth, g.outputLines, components, jpegQuality) != 0) {
            abandon();
            return fileFailure;
        }
        return 0;
    }
    m_row.assign(size_t(BmpFile::rowStride(g.outputWidth, g.outputBitsPerPixel)), white);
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
    if (m_lines >= m_geometry.outputLines)
        return 0;
    const int kept = std::clamp(pixels, 0, m_geometry.outputWidth);
    uint8_t *row = m_row.data();
    std::memset(row, white, m_row.size());
    if (m_geometry.outputBitsPerPixel == 1) {
        if (isJpeg(m_geometry)) {
            for (int x = 0; x < kept; ++x)
                row[x] = (line[x >> 3] & (0x80 >> (x & 7))) ? white : 0;
        } else {
            std::memcpy(row, line, size_t(kept / 8));
            if (kept % 8) {
                const uint8_t own = uint8_t(0xFF00 >> (kept % 8));
                row[kept / 8] = uint8_t((line[kept / 8] & own) | ~own);
            }
        }
    } else {
        const int channels = m_geometry.outputBitsPerPixel / 8;
        std::memcpy(row, line, size_t(kept) * size_t(channels));
        if (!isJpeg(m_geometry) && channels == 3)
            BmpFile::rgbToBgr(row, int(m_row.size()), row, kept * 3);
    }
    return writeRow();
}

int ScanPageWriter::writeRow()
{
    const bool ok = isJpeg(m_geometry)
        ? m_encoder.writeRow(m_row.data()) == 0
        : std::fwrite(m_row.data(), 1, m_row.size(), m_file) == m_row.size();
    if (!ok) {
        m_failed = true;
        return fileFailure;
    }
    ++m_lines;
    return 0;
}

int ScanPageWriter::finish()
{
    if (!m_file || m_failed) {
        abandon();
        return fileFailure;
    }
    std::memset(m_row.data(), white, m_row.size());
    while (m_lines < m_geometry.outputLines) {
        if (writeRow() != 0) {
            abandon();
            return fileFailure;
        }
    }
    bool ok = !isJpeg(m_geometry) || m_encoder.finish() == 0;
    ok = std::fflush(m_file) == 0 && ok;
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok ? 0 : fileFailure;
}

void ScanPageWriter::abandon()
{
    if (!m_file)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    m_failed = true;
}
