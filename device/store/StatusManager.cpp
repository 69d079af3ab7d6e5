#include "store/StatusManager.h"

#include "DeviceStatus.h"
#include "files/HardenedOpen.h"
#include "files/LeftoverFiles.h"
#include "files/UIConfig.h"
#include "store/AddressProbe.h"
#include "store/AddressWatch.h"
#include "store/PrinterIpFile.h"
#include "store/SettingsFile.h"
#include "store/StatusFile.h"

#include <QDebug>

#include <cerrno>
#include <cstring>

StatusManager::StatusManager()
    : probe(AddressProbe::network())
{ }

StatusManager::StatusManager(AddressProbe &addressProbe)
    : probe(addressProbe)
{ }

bool StatusManager::lock()
{
    // Only the service opens the store, so its lock is its own: no other
    // user can open it, hold it and so stop every status write. The file
    // stays, so the path is never free for another user to plant one.
    if (locker.lockOwn(UIConfig::status_lock_file, true, true) == 0)
        return true;
    qDebug() << "[StatusManager] the status lock cannot be taken:" << strerror(errno);
    return false;
}

void StatusManager::unlock()
{
    locker.unlock();
}

template <typename Body> int StatusManager::locked(Body body)
{
    if (!lock())
        return -1;
    const int result = body();
    unlock();
    return result;
}

bool StatusManager::claimStateFiles()
{
    // A writer killed between its write and its rename leaves its temporary
    // file behind, and one killed before it linked the status lock in place
    // its fresh lock file; one per kill would fill /tmp over time.
    const bool statusClaimed = StatusManager().locked([] {
        const SettingsFile statusFile(UIConfig::status_file);
        statusFile.removeLeftovers();
        LeftoverFiles::removeBeside(UIConfig::status_lock_file, TemporaryName::Kind::Lock);
        // A folder another user planted would stop every write.
        reclaimPath(UIConfig::status_file);
        return statusFile.claim() ? 0 : -1;
    }) == 0;
    std::lock_guard<std::mutex> guard(PrinterIpFile::mutex());
    const SettingsFile addresses(UIConfig::print_ipinfo_file, IniText::Codec::Utf8);
    addresses.removeLeftovers();
    reclaimPath(UIConfig::print_ipinfo_file);
    const bool address = addresses.claim();
    return statusClaimed && address;
}

int StatusManager::savePrinterInfoToFile(const char *name, PrinterInfo_struct *info)
{
    if (!info) {
        qDebug() << "[StatusManager][savePrinterInfoToFile] printerinfo was nullpointer";
        return -1;
    }
    if (!name) {
        qDebug() << "[StatusManager][savePrinterInfoToFile] printer was nullpointer";
        return -1;
    }
    return locked([&] { return savePrinterinfo(name, info); });
}

int StatusManager::savePrinterInfoListToFile(const QList<PrinterInfo_struct> &list)
{
    return locked([&] { return savePrinterinfoList(list); });
}

int StatusManager::syncPrinterInfoList(const QList<PrinterInfo_struct> &)
{
    return locked([] { return 0; });
}

int StatusManager::getPrinterInfoFromFile(const char *name, PrinterInfo_struct *info)
{
    if (!name) {
        qDebug() << "[StatusManager][getPrinterInfoFromFile] printer was nullpointer";
        return -1;
    }
    return locked([&] { return getPrinterinfo(name, info); });
}

int StatusManager::saveStatusToFile(const char *name, DeviceStatus_struct *record)
{
    return locked([&] { return saveStatus(name, record); });
}

int StatusManager::getStatusFromFile(const char *name, DeviceStatus_struct *record)
{
    if (!record) {
        qDebug() << "[StatusManager][getStatusFromFile] status was nullpointer";
        return -1;
    }
    return locked([&] { return readStatus(name, record); });
}

int StatusManager::clearStatusFile()
{
    return locked([] { return SettingsFile(UIConfig::status_file).write({}) ? 0 : -1; });
}

int StatusManager::removePrintersFromFile()
{
    return locked([] { return removePrinters(); });
}

int StatusManager::getPrintersFromFile(PrinterCallback callback, void *userData)
{
    return locked([&] { return getPrinters(callback, userData); });
}

int StatusManager::savePrinterToFile(Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[StatusManager][savePrinterToFile] printer was nullpointer";
        return -1;
    }
    return locked([&] { return savePrinter(printer); });
}

int StatusManager::savePrintersToFile(const QList<Printer_struct> &printers)
{
    // Never unlocked: another program's read-modify-write would interleave.
    if (!lock())
        return -1;
    const int result = replacePrinterList(printers);
    unlock();
    // The checks may take tens of seconds of pings, SNMP and a LAN search;
    // the status readers do not wait for them.
    for (Printer_struct printer : printers)
        checkPrinterIp(&printer, false, false);
    return result;
}

int StatusManager::replacePrintersInFile(const QList<Printer_struct> &printers)
{
    return locked([&] { return replacePrinterList(printers); });
}

bool StatusManager::getPrinterIpInfo(
    const QString &name, const QString &address, PrinterIpInfo &info)
{
    return AddressWatch(probe).lookup(name, address, &info);
}

bool StatusManager::updatePrinterIpFlags(
    const QString &name, const QString &address, bool forced, bool &notice, bool last)
{
    return PrinterIpFile().updateFlags(name, address, forced, &notice, last);
}

int StatusManager::checkPrinterIp(Printer_struct *printer, bool forced, bool last)
{
    return AddressWatch(probe).check(printer, forced, last);
}

int enumStoredPrinters(PrinterCallback callback, void *userData)
{
    EnumHandler handler { callback, userData };
    return StatusManager().getPrintersFromFile(supportedPrinterFilter, &handler);
}

int getPrinterStatusFromFile(const char *name, PrinterStatus_struct *printerStatus)
{
    DeviceStatus_struct stored {};
    const int result = StatusManager().getStatusFromFile(name, &stored);
    if (result != 0 || !printerStatus)
        return result;
    return convertDeviceStatus(&stored, printerStatus);
}

void initStatusApi() { }
