#pragma once

#include "store/PrinterIpInfo.h"

#include <mutex>

// The printer-address file UIConfig::print_ipinfo_file, written by the status
// service and read by the panel: per CUPS queue, the printer's address and
// keyed hashes of its MAC address and serial number, and two flags that carry
// the news of a changed address to the panel's next request.
//
//   printer/ipv4/<name>/name          the queue (an entry exists when this key does)
//                       ip            the address last seen in the queue's URI
//                       deviceUri, makeAndModel, flag (always false)
//                       snStr, macStr the keyed hashes (never the clear values)
//                       printerName   the queue, in entries copied from another queue's
//                       vopflag       armed: the panel asks about this queue
//                       vopnotice     a change was seen while armed, not yet reported
//
// The file has no lock between programs. Within a program every
// read-modify-write of it holds mutex(), so the status thread and the
// address-repair server never lose each other's changes.
class PrinterIpFile
{
public:
    // The queue's entry into *info; false when it has none.
    bool entry(const QString &name, PrinterIpInfo *info) const;
    // The first entry (in key order) of another queue whose ip is `address`.
    bool entryWithAddress(const QString &name, const QString &address, PrinterIpInfo *info) const;
    // Writes the queue's entry; a copy also records the queue as printerName.
    bool store(const QString &name, const PrinterIpInfo &info, bool copy) const;
    // The flag update of the address watch: see StatusManager::updatePrinterIpFlags.
    bool updateFlags(
        const QString &name, const QString &address, bool forced, bool *notice, bool last) const;

    // The address stored for the queue, or "" when it has no entry or the
    // file is not one the panel may believe (see SettingsFile).
    static QString storedAddress(const QString &name);

    static std::mutex &mutex();
};
