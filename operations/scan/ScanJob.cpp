#include "scan/ScanJob.h"

#include "files/UIConfig.h"
#include "scan/ScanParameters.h"

#include <QDebug>

namespace {

enum Result {
    Cancelled = 101,
    ChannelFailure = 102,
    OtherFailure = 103,
    Busy = 104,
    NotLocked = 105,
    ScannerPageFailure14 = 106,
    ScannerPageFailure15 = 107,
    FeederEmpty = 16,
    FeederFault15 = 17,
    FeederFault13 = 18,
};

constexpr int attempts = 3;
constexpr int betweenAttemptsMs = 100;
constexpr int lockBusy = 2;
constexpr int startBusy = 2;
constexpr int cancelledByScanner = 9;

} // namespace

ScanJob::ScanJob(DeviceIOManager *devices, ScanPageHandler *handler, PauseFunction pause)
    : m_channel(std::make_unique<ScannerChannel>(devices, pause))
    , m_handler(handler)
    , m_pause(std::move(pause))
{ }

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
    int rc = OtherFailure;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            m_pause(betweenAttemptsMs);
        if (m_cancel)
            return Cancelled;
        const int opened = m_channel->open(printer);
        if (opened != 0) {
            rc = opened == UIConfig::usb_error_scanning ? Busy : ChannelFailure;
            continue;
        }
        const int locked = m_channel->lock();
        if (locked != 0) {
            m_channel->close();
            rc = locked == lockBusy ? Busy : NotLocked;
            continue;
        }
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
    if (m_cancel || rc == cancelledByScanner)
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
    release();
    if (rc < 0)
        rc = OtherFailure;
    if (m_cancel || rc == cancelledByScanner)
        return Cancelled;
    return rc;
}

void ScanJob::release()
{
    m_channel->unlock();
    m_channel->close();
}

int ScanJob::scanOnePage(ScanParameters &block, int *anotherPage, bool releaseAfter)
{
    int rc = m_handler ? m_handler->beginPage(block) : ChannelFailure;
    if (rc == 0) {
        block.blockCounter = 0;
        block.percent = 0;
        block.report(ScanState::PageStart);
        rc = m_channel->start({ block.feeder, block.geometry.dataKind == ScanDataKind::Jpeg,
            block.colour == ScanColour::Colour, block.geometry.scanBitsPerPixel,
            block.geometry.scanHorizontalDpi, block.geometry.scanVerticalDpi,
            block.geometry.pixelsPerLine, block.geometry.lines });
        if (rc != 0)
            rc = rc == startBusy ? Busy : OtherFailure;
        else
            rc = readPage(block, anotherPage);
    }
    block.pageResult = rc;
    // A whole page at most: a scanner that sends more after "Sa" is broken.
    if (m_cancel && rc >= 0)
        m_channel->abort(block.geometry.expectedBytes());
    // The scanner is released even when the data file could not be made.
    if (releaseAfter)
        release();
    if (m_handler)
        m_handler->endPage(block);
    return block.pageResult;
}

int ScanJob::readPage(ScanParameters &block, int *anotherPage)
{
    if (!m_handler || block.receiveBuffer.empty())
        return -1;
    for (;;) {
        if (m_cancel)
            return Cancelled;
        ScannerPacket::Reply reply;
        const int rc = m_channel->readReply(&reply);
        if (rc < 0)
            return rc;
        if (rc > 0)
            return OtherFailure; // neither a status nor a data header
        if (reply.kind == ScannerPacket::Reply::Kind::Data) {
            if (reply.length > block.receiveBuffer.size())
                return ChannelFailure;
            const int length = int(reply.length);
            const int got = m_channel->readData(block.receiveBuffer.data(), length);
            if (got != length)
                return got < 0 ? -1 : OtherFailure;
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
