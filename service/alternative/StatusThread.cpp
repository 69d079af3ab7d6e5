/*
 * Reads the chosen printer's device status in a loop and stores it under the printer's name.
 * set_current_printer leaves the choice under the mutex and run looks at it again for each listed
 * queue; the lists themselves belong to the loop alone.
 */
#include "alternative/StatusThread.h"

#include "DeviceManager.h"
#include "DeviceStatus.h"
#include "SupportedModels.h"
#include "cups/CupsPrinters.h"
#include "store/StatusManager.h"

#include <cstring>

namespace {

constexpr int kPeriodMs = 6000;

struct Listing
{
    const QThread *thread;
    QList<Printer_struct> *printers;
    QStringList *names;
};

int listPrinter(void *userData, Printer_struct *printer)
{
    auto *listing = static_cast<Listing *>(userData);
    if (printer && isDeviceSupported(printer)) {
        listing->printers->append(*printer);
        listing->names->append(QString::fromUtf8(printer->name));
    }
    // Zero ends a CUPS enumeration early, so a stop request need not wait for the remaining
    // queues.
    return listing->thread->isInterruptionRequested() ? 0 : 1;
}

} // namespace

StatusThread::StatusThread(QObject *parent)
    : QThread(parent)
    , devices(new DeviceManager)
{
    initPrinterApi();
}

StatusThread::~StatusThread()
{
    // The loop uses devices, so it must have ended before the delete.
    stop();
    wait();
    delete devices;
}

void StatusThread::stop()
{
    requestInterruption();
    sleeper.wake();
}

void StatusThread::set_current_printer(QString printer)
{
    QMutexLocker guard(&mutex);
    current = printer;
    // The former printer's values must not be stored under the new name when its first read fails.
    std::memset(&record, 0xFF, sizeof record);
    pending = true;
}

bool StatusThread::is_locked_get_status()
{
    QMutexLocker guard(&mutex);
    return pending;
}

void StatusThread::run()
{
    while (!isInterruptionRequested()) {
        printers.clear();
        names.clear();
        Listing listing { this, &printers, &names };
        enumCupsPrinters(listPrinter, &listing);
        const QList<Printer_struct> copy = printers;
        for (Printer_struct printer : copy) {
            if (isInterruptionRequested())
                break;
            QString chosen;
            {
                QMutexLocker guard(&mutex);
                chosen = current;
            }
            if (chosen.isEmpty() || chosen != QString::fromUtf8(printer.name))
                continue;
            DeviceStatus_struct read {};
            // The device is read without the lock, so a new choice need not wait for it.
            const int result = readDeviceStatusByManager(devices, &printer, &read);
            if (isInterruptionRequested())
                break;
            QMutexLocker guard(&mutex);
            // A failed read changes just the status byte, to the low 8 bits of the result: -1
            // becomes 255, 106 stays 106.
            if (result == 0)
                record = read;
            else
                record.PrinterStatus = uint8_t(result & 0xFF);
            StatusManager().saveStatusToFile(printer.name, &record);
            pending = false;
        }
        sleeper.sleep(kPeriodMs);
    }
}
