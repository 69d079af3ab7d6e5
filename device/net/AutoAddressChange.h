#pragma once

#include "net/PrinterDiscovery.h"

#include <QString>

#include <vector>

// Finds the printer of a network queue whose address has changed and points
// the queue at it: discovery lists the family's printers on the LAN, and the
// one whose MAC address and serial number hash to the values stored for the
// queue is the queue's printer. False without doing anything when `queue` or
// `model` is empty or discovery fails; true otherwise, whether or not the
// printer was found (the address watch sees the outcome at its next check).
bool Auto_Change_NetWorkPrinter_IP(const QString &queue, const QString &snHash,
    const QString &macHash, const QString &model, const QString &currentAddress);

// The same, searching the given interfaces instead of the system's.
bool changeNetworkPrinterAddressOn(const std::vector<Ipv4Interface> &interfaces,
    const QString &queue, const QString &snHash, const QString &macHash, const QString &model,
    const QString &currentAddress);

// The serial number the printer at the address text `address` reports over
// SNMP, asked a second time when the first question goes unanswered; the
// empty text when none came. Its keyed hash is what the printer-address
// file stores as snStr.
QString printerSerialNumber(const QString &address);
