#pragma once

#include "PrinterRecords.h"

#include <QList>
#include <QMetaType>

// The printers that share one device URI: one device, read once for all.
using PrinterGroup = QList<Printer_struct>;

Q_DECLARE_METATYPE(Printer_struct)

// Groups the printers by exact device URI: groups in the order of their
// first printers, printers in list order within a group.
QList<PrinterGroup> groupPrinters(const QList<Printer_struct> &printers);

// A group whose first printer's device URI begins with "usb://".
bool isUsbGroup(const PrinterGroup &group);

// A PrinterCallback that appends every printer to the QList<Printer_struct>
// its user pointer names, and goes on.
int appendPrinter(void *printerList, Printer_struct *printer);
