#include "scan/ScanLineReader.h"

#include "scan/ScanFiles.h"
#include "scan/ScanResult.h"

#include <QDebug>
#include <QFile>

#include <cstring>

namespace {

// The scan line's width and components, and no more lines than the page.
bool fitsTheScan(const JpegPageDecoder &decoder, const PageGeometry &g)
{
    if (decoder.width() == g.pixelsPerLine && decoder.components() == g.scanChannels()
        && decoder.height() > 0 && decoder.height() <= g.lines)
        return true;
    qDebug() << "[ScanLineReader] the scanner's JPEG is" << decoder.width() << "x"
             << decoder.height() << "x" << decoder.components() << "for a scan of"
             << g.pixelsPerLine << "x" << g.lines << "x" << g.scanChannels();
    return false;
}

} // namespace

ScanLineReader::~ScanLineReader()
{
    close();
}

int ScanLineReader::open(
    const QString &path, const PageGeometry &geometry, const std::atomic<bool> *cancel)
{
    close();
    m_geometry = geometry;
    m_jpeg = geometry.dataKind == ScanDataKind::Jpeg;
    m_file = openScanFile(path);
    if (!m_file)
        return ScanResult::ChannelOrFileFailure;
    if (!m_jpeg)
        return 0;
    // The header against the scan before anything is decoded: a scanner
    // must not make the panel allocate for a picture it never asked for.
    m_decoder.watchCancel(cancel);
    if (m_decoder.open(m_file) != 0 || !fitsTheScan(m_decoder, geometry) || m_decoder.start() != 0
        || !fitsTheScan(m_decoder, geometry)) {
        const int rc = m_decoder.cancelled() ? ScanResult::Cancelled : ScanResult::OtherFailure;
        close();
        return rc;
    }
    return 0;
}

int ScanLineReader::readBand(uint8_t *band, int lines)
{
    if (!m_file)
        return ScanResult::ChannelOrFileFailure;
    const size_t lineBytes = size_t(m_geometry.scanLineBytes());
    int got = 0;
    if (m_jpeg) {
        got = m_decoder.readRows(band, lines, int(lineBytes));
        if (got < 0)
            return m_decoder.cancelled() ? ScanResult::Cancelled : ScanResult::OtherFailure;
    } else {
        got = int(std::fread(band, lineBytes, size_t(lines), m_file));
    }
    if (got < lines)
        std::memset(band + size_t(got) * lineBytes, 0xFF, size_t(lines - got) * lineBytes);
    return 0;
}

int ScanLineReader::finish()
{
    if (!m_file)
        return ScanResult::ChannelOrFileFailure;
    // A page cut short is no page, even when the cut spared every row the
    // panel keeps: what is missing may be the rows themselves.
    const int rc = m_jpeg && m_decoder.finish() != 0 ? ScanResult::OtherFailure : 0;
    if (rc != 0)
        qDebug() << "[ScanLineReader] the scanner's JPEG ends early";
    close();
    return rc;
}

void ScanLineReader::close()
{
    m_decoder.close();
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}
