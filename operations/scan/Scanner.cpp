/*
 * Runs a scan through a ScanJob and collects each page's bytes in a data file, from which the page
 * file is then made. scan() prepares the block and starts the job, which holds a pointer to this
 * object. For a page, beginPage() opens the data file, pageData() appends to it and moves the
 * percent, and endPage() closes it before ScanBandLoop runs. m_dataFile is null whenever no data
 * file is open, so closing twice does no harm.
 */
#include "scan/Scanner.h"

#include "scan/EditedImageSaver.h"
#include "scan/ScanBandLoop.h"
#include "scan/ScanFiles.h"
#include "scan/ScanParameters.h"
#include "scan/ScanProgressRules.h"

#include <QDebug>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Result { FileFailure = 102, OtherFailure = 103, NotLocked = 105 };

constexpr int receiveBufferBytes = 65536;

} // namespace

Scanner::Scanner(DeviceIOManager *devices, PauseFunction pause)
    : m_job(std::make_unique<ScanJob>(devices, this, std::move(pause)))
{ }

Scanner::~Scanner()
{
    closeDataFile();
}

void Scanner::setPause(PauseFunction pause)
{
    m_job->setPause(std::move(pause));
}

void Scanner::setWaits(const ScannerChannel::Waits &waits)
{
    m_job->setWaits(waits);
}

void Scanner::setCancel(bool cancel)
{
    m_job->setCancel(cancel);
}

bool Scanner::isPrivateFolder(const QString &folder)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a symbolic link to a folder fails the S_ISDIR test below.
    // Mode 0700 passes, while 0750 fails on its group bits.
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

int Scanner::scan(Printer_struct *printer, ScanParameters &block)
{
    block.printer = printer;
    block.geometry
        = PageGeometry::compute(block.resolutionIndex, block.colour, block.sizeIndex, block.raw);
    block.receiveBuffer.assign(receiveBufferBytes, 0);
    block.bytesReceived = 0;
    // A cancel left from an earlier scan must not stop this one.
    m_job->setCancel(false);

    int rc = block.feeder ? m_job->scanAdf(printer, block) : m_job->scanPage(printer, block);
    if (rc == NotLocked)
        rc = OtherFailure;

    // Assigning a new vector gives the memory back, where clear() would keep the capacity.
    block.receiveBuffer = std::vector<char>();
    block.report(ScanState::ScanEnd);
    // Closes the file of a page that never reached endPage(), before the file is removed.
    closeDataFile();
    if (!block.dataFile.isEmpty())
        QFile::remove(block.dataFile);
    return rc;
}

int Scanner::beginPage(ScanParameters &block)
{
    closeDataFile();
    // Only a folder of our own: nobody else may read the pages or plant a
    // link where the data file goes.
    if (block.dataFile.isEmpty() || !isPrivateFolder(block.scanFolder)) {
        qDebug() << "[Scanner] no private scan folder:" << block.scanFolder;
        return FileFailure;
    }
    m_dataFile = createScanFile(block.dataFile);
    return m_dataFile ? 0 : FileFailure;
}

int Scanner::pageData(ScanParameters &block, const char *data, int length)
{
    block.bytesReceived += length;
    if (block.geometry.dataKind == ScanDataKind::RawLines) {
        if (block.geometry.expectedBytes() != 0) {
            block.percent = ScanProgressRules::rawPercent(
                block.bytesReceived, block.geometry.expectedBytes());
            block.report(ScanState::Progress);
        }
    } else {
        // The percent may step past 99 here, from 98 to 100 for instance; such steps are kept but
        // not reported, and endPage() settles the final value.
        block.percent += ScanProgressRules::jpegBlockStep(
            block.resolutionIndex, block.colour, block.blockCounter);
        block.blockCounter = (block.blockCounter + 1) % ScanProgressRules::blockCounterWrap;
        if (block.percent <= 99)
            block.report(ScanState::Progress);
    }
    // A full disk fails the page here rather than leaving it short.
    if (!m_dataFile || std::fwrite(data, 1, size_t(length), m_dataFile) != size_t(length))
        return FileFailure;
    return 0;
}

void Scanner::closeDataFile()
{
    if (m_dataFile)
        std::fclose(m_dataFile);
    m_dataFile = nullptr;
}

void Scanner::endPage(ScanParameters &block)
{
    bool written = true;
    if (m_dataFile) {
        written = std::fflush(m_dataFile) == 0;
        // fclose stands first in the condition so that it runs even when the flush failed; either
        // failure marks the page as not written.
        written = std::fclose(m_dataFile) == 0 && written;
        m_dataFile = nullptr;
    }
    if (block.pageResult == 0) {
        block.pageResult = written ? ScanBandLoop::run(block, m_job->cancelFlag()) : FileFailure;
        if (block.pageResult == OtherFailure)
            m_job->setFailure(ScanFailure::BadPage);
        if (block.pageResult != 0) {
            // Never shown to the screens; a half-written page must not stay.
            qDebug() << "[Scanner] the page file was not made:" << block.pageResult;
            QFile::remove(block.pageFile);
            QFile::remove(EditedImageSaver::previewOf(block.pageFile));
        }
    }
    // Failed pages end at 100 too; pageResult, not the percent, tells whether the page was made.
    if (block.percent < 100)
        block.percent = 100;
    block.report(ScanState::PageEnd);
}
