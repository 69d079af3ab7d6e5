/*
 * Reads one printer's status for its parent watcher, asking before each read whether the printer
 * is still chosen and listed.
 */
#include "alternative/WatcherStatusThread.h"

#include "DeviceIO.h"
#include "DeviceStatus.h"
#include "alternative/StatusWatcher.h"

namespace {

constexpr int kPeriodMs = 6000;

} // namespace

WatcherStatusThread::WatcherStatusThread(const QString &printerName, StatusWatcher *parent)
    : QThread(parent)
    , printer(printerName)
{ }

WatcherStatusThread::~WatcherStatusThread()
{
    requestInterruption();
    sleeper.wake();
    wait();
    // Deleted after the wait, since the loop reads through it.
    delete transport;
}

void WatcherStatusThread::run()
{
    if (startDelay)
        sleeper.sleep(kPeriodMs);
    while (!isInterruptionRequested()) {
        auto *watcher = qobject_cast<StatusWatcher *>(parent());
        PrinterInfo_struct record {};
        if (watcher && watcher->currentPrinterName() == printer
            && watcher->findPublished(printer, &record.printer)) {
            getPrinterStatusFromDevice(transport, &record.printer, &record.status);
            // publish checks the name again, so a choice changed during the read drops this
            // record.
            watcher->publish(record);
        }
        sleeper.sleep(kPeriodMs);
    }
}
