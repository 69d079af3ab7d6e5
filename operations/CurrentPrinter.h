#pragma once

#include "PrinterRecords.h"
#include "UIStruct.h"

#include <cstdint>
#include <memory>
#include <mutex>

class DeviceIOManager;
class StatusPaser;

// The printer the panel works on, and the status the screens last saw of it.
//
// Threads: the command thread selects printers and copies the record for
// the vendor channel; the status poll (the dispatcher's own thread)
// refreshes the status; status requests copy it from either. m_mutex guards
// the record, the status and the selection count, and is never held while a
// printer is being read.
class CurrentPrinter
{
public:
    // A selection reads its first status through `commandDevices` (on the
    // command thread); the poll reads through `statusDevices`, which no
    // other thread uses. Both are borrowed.
    CurrentPrinter(DeviceIOManager *commandDevices, DeviceIOManager *statusDevices);
    ~CurrentPrinter();
    CurrentPrinter(const CurrentPrinter &) = delete;
    CurrentPrinter &operator=(const CurrentPrinter &) = delete;

    // The status shown before the first poll.
    static UIStruct_status initialStatus();

    // Makes a copy of the device the current printer and reads its status
    // at once. A different printer starts from "unknown", so the last
    // printer's status never shows for it.
    void select(const UIStruct_device &device);
    // A copy of the current printer's record; false while none is chosen.
    bool record(Printer_struct *out) const;
    // A copy of the status.
    UIStruct_status status() const;
    // Sets the record's status: 106 while this panel scans, so that the
    // poll leaves the printer alone, 0 once the scan ended.
    void setRecordStatus(int recordStatus);
    // One status read of the poll: "unknown" without a printer, "scanning"
    // while this panel scans, else what the printer reports.
    void refresh();

private:
    // Sets the status to what `code` shows when nothing was read: the texts
    // and offers of the code, the given toner level. Caller holds m_mutex.
    void showCode(int code, int toner);

    DeviceIOManager *m_commandDevices;
    std::unique_ptr<StatusPaser> m_statusPaser;

    mutable std::mutex m_mutex;
    bool m_selected = false;
    Printer_struct m_record {};
    UIStruct_status m_status;
    // Counts selections, so that a read of the previous printer that ends
    // after a new selection is not stored as the new printer's status.
    uint64_t m_selection = 0;
};
