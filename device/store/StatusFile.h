#pragma once

#include "PrinterRecords.h"
#include "cups/CupsPrinters.h"

#include <QList>

// The printer status file UIConfig::status_file: what the status service
// knows of each printer, so that any process can read it without asking the
// printer. Every function reads the file, changes it and writes it back as
// one step; the caller holds the status lock (StatusManager does).
//
//   printer/info/<name>/printer/...  the queue (Printer_struct)
//   printer/info/<name>/status/...   its last decoded status, kept from the
//                                    last save whose status was 0
//   printer/status/<name>/...        a raw DeviceStatus_struct
//   printer/mdl/<name>/...           the watched printers (Printer_struct)
//
// <name> is the CUPS queue name; a name with '/' in it nests groups.

extern const char *const printerinfoKey; // "printer/info/"
extern const char *const statusKey; // "printer/status/"
extern const char *const printersKey; // "printer/mdl/"
extern const char *const printerIpKey; // "printer/ipv4/", the address file's

// The queue and, when info->printer.status is 0, its status. 0; -1 when the
// file cannot be written or the name is missing (a missing record is
// logged and gives 0).
int savePrinterinfo(const char *name, PrinterInfo_struct *info);
// Every record of the list under its own printer name, in one write; 0, -1
// when the file cannot be written.
int savePrinterinfoList(const QList<PrinterInfo_struct> &list);
// Both groups into the record; a stored status of usb_error_scanning reads
// as a reachable printer whose PrinterStatus is that code. The error group
// and the spare field keep what the caller put there. -1, leaving the
// record alone, when the printer is not stored or the record is null.
int getPrinterinfo(const char *name, PrinterInfo_struct *info);
// The 22 fields of the status block; 0, -1 for a null record or a failed write.
int saveStatus(const char *name, DeviceStatus_struct *status);
// Only when the printer's key PrinterStatus exists: 0, else -1.
int readStatus(const char *name, DeviceStatus_struct *status);
// Forgets every watched printer; 0, -1 when the file cannot be written.
int removePrinters();
// One watched printer (nothing for a null one); 0, -1 when the file cannot be written.
int savePrinter(Printer_struct *printer);
// removePrinters and savePrinter of each printer as one write; 0, -1 when the
// file cannot be written.
int replacePrinterList(const QList<Printer_struct> &printers);
// Calls `callback` once per watched printer, in the sorted order of the
// names, whatever it returns. 0.
int getPrinters(PrinterCallback callback, void *userData);
