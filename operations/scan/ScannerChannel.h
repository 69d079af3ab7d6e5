#pragma once

#include "Pause.h"
#include "PrinterRecords.h"
#include "scan/ScannerPacket.h"

#include <atomic>
#include <cstdint>

class DeviceIO;
class DeviceIOManager;

// The scanner's own command channel: 8-byte commands and replies over TCP
// port 53010 on the network, or the bulk endpoints of USB interface 0. The
// scan job is its only user: open, lock, start, the page's replies, unlock,
// close. The channel keeps nothing but the transport; the lock is the
// scanner's.
//
// Every operation returns an int; a negative one is the transport's failure
// passed on, and -1 also means the channel was never opened.
class ScannerChannel
{
public:
    // How long each read may wait in all, however its bytes trickle in.
    struct Waits
    {
        int replyMs = 30000; // a status the scanner owes: lock, start, feeder
        int pageReadMs = 30000; // one read of the page: a reply or a data block
        int settleMs = 1000; // the answers after a page that failed or was cancelled
        int cancelCheckMs = 250; // how often a page read looks at the cancel
    };

    explicit ScannerChannel(DeviceIOManager *devices, PauseFunction pause = realPause);

    void setPause(PauseFunction pause) { m_pause = std::move(pause); }
    void setWaits(const Waits &waits) { m_waits = waits; }
    // The page's reads give up (-1) within a cancel check of this being set.
    void watchCancel(const std::atomic<bool> *cancel) { m_cancel = cancel; }

    // Opens the printer's transport for the scanner: 0, or the transport's
    // result (on USB the arbitration codes, 106 when a scan holds the device).
    int open(Printer_struct *printer);
    int close();

    // One reply read as a status: its result (0 to 255), with `value` set
    // to its value byte when the result is 0 and to -1 otherwise; 100 for a
    // reply that is not a status.
    int readStatus(int *value = nullptr);
    // Up to ten tries a second apart while the scanner answers 3 (busy with
    // another host); the last answer.
    int lock();
    // After a page that failed the scanner gets only a short wait to answer:
    // one that has stopped must not hold the panel a second time.
    int unlock(bool afterFailure = false);
    // Sends "Si" with the scan information of `page`; the scanner's answer.
    int start(const ScannerPacket::PageRequest &page);
    // One reply of the page: 0, a failed read's negative result, or the
    // positive number of bytes read for a reply that is neither a status nor
    // a data header. A read that timed out or was cancelled is -1.
    int readReply(ScannerPacket::Reply *reply);
    // Exactly `length` bytes of page data: `length`, or -1 (or the
    // transport's failure) when they did not come in time or a cancel came.
    int readData(char *buffer, int length);
    // Stops the page: "Sa", then every data block is read and dropped until
    // the scanner's status (0) or a failed read (its result). A scanner that
    // sends more than `discardLimit` bytes after it is 103.
    int abort(int64_t discardLimit);
    // Asks the feeder for its next page ("Sf"); the answer as readStatus.
    int finish(int *value);

    // The scanner's resolution value; nothing sets it.
    int resolution() const { return m_resolution; }

private:
    enum class Wait { Reply, Page, Settle };

    int writeCommand(ScannerPacket::Command command);
    int readReplyWithin(ScannerPacket::Reply *reply, Wait wait);
    int readStatusWithin(int *value, Wait wait);
    // `length` bytes within the wait's deadline; only a page read looks at
    // the cancel.
    int readExactly(char *buffer, int length, Wait wait);

    int m_resolution = 0;
    DeviceIO *m_device = nullptr; // borrowed from the manager
    DeviceIOManager *m_devices;
    PauseFunction m_pause;
    Waits m_waits;
    const std::atomic<bool> *m_cancel = nullptr;
};
