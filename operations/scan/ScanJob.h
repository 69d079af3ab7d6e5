#pragma once

#include "Pause.h"
#include "PrinterRecords.h"
#include "scan/ScannerChannel.h"

#include <atomic>
#include <memory>

class DeviceIOManager;
struct ScanParameters;

// What the scan job hands on while a page arrives (the Scanner).
class ScanPageHandler
{
public:
    virtual ~ScanPageHandler() = default;
    // Before "Si": the data file is made. 0, or the page's failure.
    virtual int beginPage(ScanParameters &block) = 0;
    // One data block as it came. 0, or the page's failure.
    virtual int pageData(ScanParameters &block, const char *data, int length) = 0;
    // After the scanner was released: the page file, and the page's end.
    virtual void endPage(ScanParameters &block) = 0;
};

// Why a scan failed, where the result code alone cannot tell the user: the
// connection broke (or the scanner went silent), or the scanner sent what
// is no page.
enum class ScanFailure { None, Connection, BadPage };

// One scan on the scanner channel: up to three attempts to open the channel
// and lock the scanner, then the page: start, data blocks until the status
// that ends it, release. A cancel is seen within a quarter second, also while
// a read waits, and abandons the page with an abort. A page ends as one
// thing: complete (0) or not (no page; cancelled is 101), whenever the
// cancel came.
//
// Results, named in ScanResult.h: 0 scanned; 101 cancelled (or the page
// ended with status 9); 102 channel or file failure, or a data block longer
// than the receive buffer; 103 any other failure (a reply that is neither
// status nor data among them); 104 scanner busy; 106 and 107 the page
// failed in the scanner; another scanner status as it came.
//
// Runs on the command thread; setCancel may come from any thread.
class ScanJob
{
public:
    ScanJob(DeviceIOManager *devices, ScanPageHandler *handler, PauseFunction pause = realPause);

    void setPause(PauseFunction pause);
    void setWaits(const ScannerChannel::Waits &waits) { m_channel->setWaits(waits); }
    void setCancel(bool cancel) { m_cancel = cancel; }
    bool isCancelled() const { return m_cancel; }
    const std::atomic<bool> *cancelFlag() const { return &m_cancel; }

    // Why the last scan failed, as far as the job knows.
    ScanFailure lastFailure() const { return m_failure; }
    void setFailure(ScanFailure failure) { m_failure = failure; }

    // A flatbed page (the feeder flag cleared) or the feeder's pages (set).
    int scanPage(Printer_struct *printer, ScanParameters &block);
    int scanAdf(Printer_struct *printer, ScanParameters &block);

    // The channel's resolution value; nothing sets it.
    int resolution() const { return m_channel ? m_channel->resolution() : -1; }

private:
    // Opens the channel and locks the scanner, up to three times; 0 once
    // locked, else the last attempt's result.
    int lockScanner(Printer_struct *printer, ScanParameters &block);
    int run(Printer_struct *printer, ScanParameters &block);
    int runAdf(Printer_struct *printer, ScanParameters &block);
    // One page; `anotherPage` gets the feeder's answer in the page's last
    // status. The scanner is released after the page when `release` is set.
    int scanOnePage(ScanParameters &block, int *anotherPage, bool release);
    int readPage(ScanParameters &block, int *anotherPage);
    int failedRead(int rc);
    void release(bool afterFailure);

    std::unique_ptr<ScannerChannel> m_channel;
    ScanPageHandler *m_handler;
    std::atomic<bool> m_cancel { false };
    PauseFunction m_pause;
    ScanFailure m_failure = ScanFailure::None;
    // A cancel or failure inside a read: the channel is not at a reply's
    // start, so nothing more can be read from it as replies.
    bool m_midRead = false;
};
