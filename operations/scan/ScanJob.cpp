#include "scan/ScanJob.h"

#include "files/UIConfig.h"
#include "scan/ScanParameters.h"
#include "scan/ScanResult.h"

#include <QDebug>

namespace {

using namespace ScanResult;

constexpr int attempts = 3;
constexpr int betweenAttemptsMs = 100;
constexpr int lockBusy = 2;
constexpr int startBusy = 2;
constexpr int cancelledByScanner = 9;

// The most page data a page may bring: its raw lines, and for JPEG twice
// that and a megabyte, more than a JPEG of any scanned picture takes. A
// scanner that sends more is broken and must not fill the disk.
int64_t pageDataLimit(const PageGeometry &g)
{
    const int64_t raw = g.expectedBytes();
    return g.dataKind == ScanDataKind::Jpeg ? 2 * raw + (int64_t(1) << 20) : raw;
}

} // namespace

ScanJob::ScanJob(DeviceIOManager *devices, ScanPageHandler *handler, PauseFunction pause)
    : m_channel(std::make_unique<ScannerChannel>(devices, pause))
    , m_handler(handler)
    , m_pause(std::move(pause))
{
    m_channel->watchCancel(&m_cancel);
}

void ScanJob::setPause(PauseFunction pause)
{
    m_pause = pause;
    m_channel->setPause(std::move(pause));
}

int ScanJob::scanPage(Printer_struct *printer, ScanParameters &block)
{
    block.feeder = false;
    return run(printer, block);
}

int ScanJob::scanAdf(Printer_struct *printer, ScanParameters &block)
{
    block.feeder = true;
    return runAdf(printer, block);
}

int ScanJob::lockScanner(Printer_struct *printer, ScanParameters &block)
{
    m_failure = ScanFailure::None;
    int rc = OtherFailure;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            m_pause(betweenAttemptsMs);
        if (m_cancel)
            return Cancelled;
        const int opened = m_channel->open(printer);
        if (opened != 0) {
            rc = opened == UIConfig::usb_error_scanning ? Busy : ChannelOrFileFailure;
            m_failure = rc == Busy ? ScanFailure::None : ScanFailure::Connection;
            continue;
        }
        const int locked = m_channel->lock();
        if (locked != 0) {
            m_channel->close();
            rc = locked == lockBusy ? Busy : NotLocked;
            m_failure = locked < 0 ? ScanFailure::Connection : ScanFailure::None;
            continue;
        }
        m_failure = ScanFailure::None;
        block.report(ScanState::Locked);
        return 0;
    }
    return rc;
}

int ScanJob::run(Printer_struct *printer, ScanParameters &block)
{
    const int locked = lockScanner(printer, block);
    if (locked != 0)
        return locked;
    int anotherPage = 0;
    int rc = scanOnePage(block, &anotherPage, true);
    if (rc < 0)
        rc = OtherFailure;
    // A page already reported complete stays complete: a cancel that came
    // too late for it changes nothing.
    if ((m_cancel && rc != 0) || rc == cancelledByScanner)
        return Cancelled;
    return rc;
}

// The feeder: "Sf" asks for each page; a page whose last status says the
// feeder holds another is followed at once by the next.
int ScanJob::runAdf(Printer_struct *printer, ScanParameters &block)
{
    const int locked = lockScanner(printer, block);
    if (locked != 0)
        return locked;
    int rc = 0;
    int anotherPage = 0;
    for (;;) {
        if (anotherPage != 1) {
            int value = -1;
            rc = m_channel->finish(&value);
            if (rc != 0)
                break;
            if (value != 1) {
                rc = value == 13 ? FeederFault13 : value == 15 ? FeederFault15 : FeederEmpty;
                break;
            }
        }
        anotherPage = 0;
        rc = scanOnePage(block, &anotherPage, false);
        if (rc != 0) {
            qDebug().noquote() << QString::asprintf("scan return:%d", rc);
            break;
        }
    }
    release(m_midRead);
    if (rc < 0)
        rc = OtherFailure;
    if (m_cancel || rc == cancelledByScanner)
        return Cancelled;
    return rc;
}

void ScanJob::release(bool afterFailure)
{
    m_channel->unlock(afterFailure);
    m_channel->close();
}

int ScanJob::scanOnePage(ScanParameters &block, int *anotherPage, bool releaseAfter)
{
    m_midRead = false;
    int rc = m_handler ? m_handler->beginPage(block) : ChannelOrFileFailure;
    if (rc == 0) {
        block.blockCounter = 0;
        block.percent = 0;
        block.report(ScanState::PageStart);
        rc = m_channel->start({ block.feeder, block.geometry.dataKind == ScanDataKind::Jpeg,
            block.colour == ScanColour::Colour, block.geometry.scanBitsPerPixel,
            block.geometry.scanHorizontalDpi, block.geometry.scanVerticalDpi,
            block.geometry.pixelsPerLine, block.geometry.lines });
        if (rc < 0)
            m_failure = ScanFailure::Connection;
        if (rc != 0)
            rc = rc == startBusy ? Busy : OtherFailure;
        else
            rc = readPage(block, anotherPage);
    }
    block.pageResult = rc;
    // A whole page at most: a scanner that sends more after "Sa" is broken.
    // Cut off inside a read, the channel holds no reply to wait for.
    if (m_cancel && rc >= 0 && !m_midRead)
        m_channel->abort(block.geometry.expectedBytes());
    // The scanner is released even when the data file could not be made.
    if (releaseAfter)
        release(rc != 0);
    if (m_handler)
        m_handler->endPage(block);
    return block.pageResult;
}

int ScanJob::readPage(ScanParameters &block, int *anotherPage)
{
    if (!m_handler || block.receiveBuffer.empty())
        return -1;
    const int64_t limit = pageDataLimit(block.geometry);
    int64_t pageBytes = 0;
    for (;;) {
        if (m_cancel)
            return Cancelled;
        ScannerPacket::Reply reply;
        int rc = m_channel->readReply(&reply);
        if (rc < 0)
            return failedRead(rc);
        if (rc > 0) {
            m_failure = ScanFailure::BadPage;
            return OtherFailure; // neither a status nor a data header
        }
        if (reply.kind == ScannerPacket::Reply::Kind::Data) {
            if (reply.length > block.receiveBuffer.size()) {
                m_failure = ScanFailure::BadPage;
                return ChannelOrFileFailure;
            }
            pageBytes += reply.length;
            if (pageBytes > limit) {
                qDebug() << "[ScanJob] the scanner sends more than a page:" << pageBytes
                         << "bytes for" << block.geometry.expectedBytes();
                m_failure = ScanFailure::BadPage;
                m_midRead = true;
                return OtherFailure;
            }
            const int length = int(reply.length);
            rc = m_channel->readData(block.receiveBuffer.data(), length);
            if (rc < 0)
                return failedRead(rc);
            const int handled = m_handler->pageData(block, block.receiveBuffer.data(), length);
            if (handled != 0)
                return handled;
            continue;
        }
        if (reply.error == 14)
            return ScannerPageFailure14;
        if (reply.error == 15)
            return ScannerPageFailure15;
        if (reply.error != 0)
            return reply.error;
        if (anotherPage)
            *anotherPage = reply.state;
        return m_cancel ? Cancelled : 0;
    }
}

// A read that did not come whole: cancelled while it waited, or the
// scanner went silent or dropped the line.
int ScanJob::failedRead(int rc)
{
    m_midRead = true;
    if (m_cancel)
        return Cancelled;
    m_failure = ScanFailure::Connection;
    return rc;
}
