#pragma once

#include "PrinterRecords.h"
#include "UIStruct.h"

#include <QList>

// Called once per supported printer the search finds; the record is the
// callee's to copy and ends with the call.
typedef void (*AddDeviceCallback)(UIStruct_device *device, void *userData);

// What the search hands to the CUPS enumeration as its user pointer.
struct SearchHandler
{
    void *userData;
    AddDeviceCallback callback;
};

// Turns the CUPS queues of supported printers into printer-list entries, one
// at a time as the enumeration reaches them. Whether a printer answers is
// the dispatcher's probe, not the search's.
class DeviceSearcher
{
public:
    DeviceSearcher() = default;

    // Runs over every CUPS destination; 0.
    int searchPrinters(AddDeviceCallback callback, void *userData);
    // Offered; the search itself does not fill the searcher's list.
    int copyList(QList<UIStruct_device> &list);

private:
    QList<UIStruct_device> m_printers;
};

// The enumeration's printer callback; always 1, so every destination is seen.
int callback_getPrinters(void *handler, Printer_struct *printer);
