#pragma once

#include "PrinterRecords.h"
#include "cups/CupsPrinters.h"
#include "files/FileLocker.h"
#include "store/PrinterIpInfo.h"

#include <QList>
#include <QString>

class AddressProbe;

// The printer status store of the status service: the status file, read and
// written only under the blocking lock file UIConfig::status_lock_file, so
// that the service's threads and its user's other programs never interleave
// a read-modify-write; and the address watch over the printer-address file.
// The lock is the service user's own (FileLocker::lockOwn): no other user
// can hold it, and no socket-serving thread ever waits for it.
//
// Each caller makes its own StatusManager on the stack: the object holds one
// FileLocker, which one thread uses at a time. A callback of
// getPrintersFromFile runs under the lock and must not use a StatusManager.
class StatusManager
{
public:
    // The address watch asks the network and CUPS through `probe`.
    StatusManager();
    explicit StatusManager(AddressProbe &probe);

    // The owner's check at start (the status service calls it once): a
    // status file or address file that is not a regular file of this
    // program's user (or root), writable by nobody else, is replaced by an
    // empty one, and the temporary files a killed writer left beside them
    // (and beside the status lock) are removed. False when one of them could
    // not be replaced.
    static bool claimStateFiles();

    // Locked operations: -1 without touching the file when the lock cannot
    // be taken.
    int savePrinterInfoToFile(const char *name, PrinterInfo_struct *info);
    int savePrinterInfoListToFile(const QList<PrinterInfo_struct> &list);
    // Waits until no other party holds the status lock; 0.
    int syncPrinterInfoList(const QList<PrinterInfo_struct> &list);
    int getPrinterInfoFromFile(const char *name, PrinterInfo_struct *info);
    int saveStatusToFile(const char *name, DeviceStatus_struct *record);
    int getStatusFromFile(const char *name, DeviceStatus_struct *record);
    int clearStatusFile();
    int removePrintersFromFile();
    int getPrintersFromFile(PrinterCallback callback, void *userData);
    int savePrinterToFile(Printer_struct *printer);
    // Replaces the watched printers by `printers` under the lock, then runs
    // the address watch of each (not forced) after releasing it, so that no
    // other store operation waits for the network. The last savePrinter
    // result (0 for an empty list); -1, writing nothing, when the lock
    // cannot be taken.
    int savePrintersToFile(const QList<Printer_struct> &printers);
    // The same without the address watch, for a caller that runs the checks
    // elsewhere (the status service, whose refresh must not wait for them).
    int replacePrintersInFile(const QList<Printer_struct> &printers);

    // The printer-address file. None of these takes the status lock.
    //
    // The queue's entry into `info`: true when there is one, or when the
    // entry of another queue with the same address was copied to this queue
    // because the device answering at the address is that entry's printer.
    bool getPrinterIpInfo(const QString &name, const QString &address, PrinterIpInfo &info);
    // Stores `address` as the queue's and updates its flags: `forced` arms
    // the watch (vopflag); a changed address while armed becomes news
    // (vopnotice), which `notice` receives and a forced update then clears;
    // `last` disarms. True when the stored address differed and was
    // replaced; false, changing nothing, when the queue has no entry.
    bool updatePrinterIpFlags(
        const QString &name, const QString &address, bool forced, bool &notice, bool last);
    // The address watch of one printer, 0 or 1: with `forced`, whether a
    // change of its address has been noticed since the panel began asking;
    // without, whether this check found the queue's address changed.
    int checkPrinterIp(Printer_struct *printer, bool forced, bool last);

private:
    bool lock();
    void unlock();
    // The body's result under the status lock; -1 when the lock cannot be taken.
    template <typename Body> int locked(Body body);

    FileLocker locker;
    AddressProbe &probe;
};

// The stored printers that pass isDeviceSupported, through the callback.
int enumStoredPrinters(PrinterCallback callback, void *userData);
// The stored status block of the printer, converted (convertDeviceStatus);
// the read's result when there is none or `status` is null.
int getPrinterStatusFromFile(const char *name, PrinterStatus_struct *status);
// Nothing to prepare.
void initStatusApi();
