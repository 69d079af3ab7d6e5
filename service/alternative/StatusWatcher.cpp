/*
 * Follows the printer list and one chosen printer. The loop refreshes the list and, with
 * use_status_thread off, reads the chosen printer's status from the file; set_device_id takes a
 * status out of a device id instead. Both hand their record to publish, which stores and signals
 * it. The mutex guards the published list, the chosen name and its record.
 */
#include "alternative/StatusWatcher.h"

#include "DeviceManager.h"
#include "DeviceStatus.h"
#include "PrinterGroups.h"
#include "alternative/CurrentStatusReader.h"
#include "alternative/WatcherStatusThread.h"
#include "cups/CupsPrinters.h"
#include "files/UIConfig.h"
#include "store/StatusManager.h"

#include <cstring>

std::atomic<bool> use_status_thread { true };

namespace {

constexpr int kTickMs = 1000;

bool samePrinter(const Printer_struct &a, const Printer_struct &b)
{
    // Each compare stops at the field's size, so a field without a closing zero is not read past
    // its end.
    return std::strncmp(a.connectTo, b.connectTo, sizeof a.connectTo) == 0
        && std::strncmp(a.name, b.name, sizeof a.name) == 0
        && std::strncmp(a.deviceUri, b.deviceUri, sizeof a.deviceUri) == 0
        && std::strncmp(a.makeAndModel, b.makeAndModel, sizeof a.makeAndModel) == 0
        && a.isConnected == b.isConnected && a.isDefault == b.isDefault && a.status == b.status;
}

} // namespace

bool printerListsDiffer(const QList<Printer_struct> &a, const QList<Printer_struct> &b)
{
    if (a.size() != b.size())
        return true;
    // Compared position by position: the same printers in another order count as a change.
    for (int i = 0; i < a.size(); ++i) {
        if (!samePrinter(a[i], b[i]))
            return true;
    }
    return false;
}

StatusWatcher::StatusWatcher(QObject *parent)
    : QThread(parent)
    , devices(new DeviceManager)
    , current(unknownPrinterRecord())
{
    // Runs before anyone can connect to the signal, so a new owner gets the first list from
    // publishedPrinters.
    refresh();
}

StatusWatcher::~StatusWatcher()
{
    requestInterruption();
    sleeper.wake();
    delete companion;
    wait();
    delete devices;
}

PrinterInfo_struct StatusWatcher::currentRecord()
{
    QMutexLocker guard(&mutex);
    return current;
}

QList<Printer_struct> StatusWatcher::publishedPrinters()
{
    QMutexLocker guard(&mutex);
    return published;
}

QString StatusWatcher::currentPrinterName()
{
    QMutexLocker guard(&mutex);
    return currentName;
}

void StatusWatcher::fillFromCups()
{
    fresh.clear();
    enumSupportedPrinters(appendPrinter, &fresh);
}

void StatusWatcher::fillFromStore()
{
    fresh.clear();
    if (!companion)
        enumStoredPrinters(appendPrinter, &fresh);
}

void StatusWatcher::refresh()
{
    fresh.clear();
    if (use_status_thread)
        enumSupportedPrinters(appendPrinter, &fresh);
    else
        enumStoredPrinters(appendPrinter, &fresh);
    {
        QMutexLocker guard(&mutex);
        if (!printerListsDiffer(fresh, published))
            return;
        published = fresh;
    }
    // Sent after the lock is released: a directly connected slot that calls publishedPrinters
    // would otherwise wait for a mutex its own thread holds.
    emit update_printerlist();
}

bool StatusWatcher::findPublished(const QString &name, Printer_struct *found)
{
    const QByteArray text = name.toUtf8();
    QMutexLocker guard(&mutex);
    for (const Printer_struct &printer : published) {
        if (std::strncmp(printer.name, text.constData(), sizeof printer.name) == 0) {
            *found = printer;
            return true;
        }
    }
    return false;
}

void StatusWatcher::publish(const PrinterInfo_struct &record)
{
    {
        QMutexLocker guard(&mutex);
        const QByteArray name = currentName.toUtf8();
        // A record may arrive from another thread after the choice has changed; one that names a
        // different printer is dropped.
        if (std::strncmp(record.printer.name, name.constData(), sizeof record.printer.name) != 0)
            return;
        current = record;
    }
    emit update_current_printer_status();
}

void StatusWatcher::tickHook() { }

void StatusWatcher::run()
{
    while (!isInterruptionRequested()) {
        if (tick % 6 == 0)
            refresh();
        if (!use_status_thread) {
            PrinterInfo_struct record = currentRecord();
            getPrinterStatusFromFile(record.printer.name, &record.status);
            record.printer.status = 0;
            publish(record);
        }
        tickHook();
        tick = tick == 60 ? 0 : tick + 1;
        sleeper.sleep(kTickMs);
    }
}

void StatusWatcher::set_current_printer(QString printer)
{
    Printer_struct found {};
    // Both calls lock the mutex themselves, so they must come before the guard: a plain QMutex is
    // not recursive. An unlisted name leaves the earlier choice in place.
    if (printer == currentPrinterName() || !findPublished(printer, &found))
        return;
    QMutexLocker guard(&mutex);
    currentName = printer;
    current.printer = Printer_struct {};
}

void StatusWatcher::set_device_id(QString printer, QString device_id)
{
    Printer_struct found {};
    if (printer != currentPrinterName() || !findPublished(printer, &found))
        return;
    PrinterInfo_struct record {};
    record.printer = found;
    record.printer.status = UIConfig::usb_error_printing;
    DeviceStatus_struct parsed {};
    const QByteArray id = device_id.toLatin1();
    // A device id without a status block ends here, and the current record stays.
    if (parseDeviceStatus(id.constData(), &parsed) != 0)
        return;
    convertDeviceStatus(&parsed, &record.status);
    publish(record);
}
