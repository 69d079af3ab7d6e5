#include "scan/ScanLineReader.h"

#include "scan/ScanFiles.h"

#include <QDebug>
#include <QFile>

#include <cstring>

namespace {

constexpr int fileFailure = 102;
constexpr int dataFailure = 103;

} // namespace

ScanLineReader::~ScanLineReader()
{
    close();
}

int ScanLineReader::open(const QString &path, const PageGeometry &geometry)
{
    close();
    m_geometry = geometry;
    m_jpeg = geometry.dataKind == ScanDataKind::Jpeg;
    m_file = openScanFile(path);
    if (!m_file)
        return fileFailure;
    if (!m_jpeg)
        return 0;
    if (m_decoder.open(m_file) != 0) {
        close();
        return dataFailure;
    }
    if (m_decoder.width() != geometry.pixelsPerLine
        || m_decoder.components() != geometry.scanChannels()) {
        qDebug() << "[ScanLineReader] the scanner's JPEG is" << m_decoder.width() << "x"
                 << m_decoder.components() << "for lines of" << geometry.pixelsPerLine << "x"
                 << geometry.scanChannels();
        close();
        return dataFailure;
    }
    return 0;
}

int ScanLineReader::readBand(uint8_t *band, int lines)
{
    if (!m_file)
        return fileFailure;
    const size_t lineBytes = size_t(m_geometry.scanLineBytes());
    int got = 0;
    if (m_jpeg) {
        got = m_decoder.readRows(band, lines, int(lineBytes));
        if (got < 0)
            return dataFailure;
    } else {
        got = int(std::fread(band, lineBytes, size_t(lines), m_file));
    }
    if (got < lines)
        std::memset(band + size_t(got) * lineBytes, 0xFF, size_t(lines - got) * lineBytes);
    return 0;
}

void ScanLineReader::close()
{
    m_decoder.close();
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}
