#pragma once

#include "PrinterRecords.h"
#include "store/PrinterIpInfo.h"

class AddressProbe;

// The address watch of one network queue: it registers the printer (keyed
// hashes of its MAC address and serial number) in the printer-address file,
// and while the queue prints or the panel asks, checks that the queue's
// address still reaches the same printer; when it does not, it has the LAN
// searched and the queue re-pointed (Auto_Change_NetWorkPrinter_IP). Runs in
// the caller's thread and may take tens of seconds; it takes no status lock.
class AddressWatch
{
public:
    explicit AddressWatch(AddressProbe &probe);

    // StatusManager::getPrinterIpInfo.
    bool lookup(const QString &name, const QString &address, PrinterIpInfo *info);
    // StatusManager::checkPrinterIp.
    int check(Printer_struct *printer, bool forced, bool last);

private:
    bool registerPrinter(
        const Printer_struct &printer, const QString &address, PrinterIpInfo *info);
    bool isAtAddress(const QString &address, const PrinterIpInfo &info);

    AddressProbe &probe;
};
