/*
 * Sorts printers into per-device groups by searching the groups found so far, and supplies the
 * list-filling callback and the USB test.
 */
#include "PrinterGroups.h"

#include <cstring>

QList<PrinterGroup> groupPrinters(const QList<Printer_struct> &printers)
{
    QList<PrinterGroup> groups;
    for (const Printer_struct &printer : printers) {
        // Comparing with the first printer is enough: a group's members share its URI.
        auto group = groups.begin();
        while (group != groups.end()
            && std::strncmp(group->first().deviceUri, printer.deviceUri, sizeof printer.deviceUri)
                != 0)
            ++group;
        if (group == groups.end())
            groups.append(PrinterGroup { printer });
        else
            group->append(printer);
    }
    return groups;
}

int appendPrinter(void *printerList, Printer_struct *printer)
{
    if (printer && printerList)
        static_cast<QList<Printer_struct> *>(printerList)->append(*printer);
    return 1;
}

bool isUsbGroup(const PrinterGroup &group)
{
    // The empty test comes first because first() needs an element.
    return !group.isEmpty() && std::strncmp(group.first().deviceUri, "usb://", 6) == 0;
}
