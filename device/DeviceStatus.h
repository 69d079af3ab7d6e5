#pragma once

#include "PrinterRecords.h"

#include <atomic>
#include <mutex>

class DeviceIO;
class DeviceIOManager;

// Process-wide state of the last status read. The record and the flags are
// shared by the status poll, the command thread and the USB transport;
// `status` is read and written only under deviceStatusMutex().
extern DeviceStatus_struct status;
// The last real black toner level (0 to 100); a "no level" reading keeps it.
extern std::atomic<unsigned char> gbToner;
extern std::atomic<unsigned char> gbLowTonerAlert;
extern std::atomic<bool> gbprintTestPageStatus;
extern std::atomic<bool> gbOpenDevice;
// Set by the USB transport when a scan holds the device; the panel's status
// poll shows it once and clears it.
extern std::atomic<bool> gbBusytatus;
std::mutex &deviceStatusMutex();

int base64CharValue(char c);

// Decodes the base64 block after "STS:" into `out`: -1 when there is no
// "STS:", else 0, also for a short or malformed block (what was decoded stays).
int parseDeviceStatus(const char *deviceId, DeviceStatus_struct *out);

int readDeviceStatus(DeviceIO *io, Printer_struct *printer, DeviceStatus_struct *out);
int convertDeviceStatus(const DeviceStatus_struct *in, PrinterStatus_struct *out);
int getPrinterStatusFromDevice(DeviceIO *io, Printer_struct *printer, PrinterStatus_struct *out);
int getPrinterInfoFromDevice(DeviceIO *io, PrinterInfo_struct *info);
int readDeviceStatusByManager(DeviceIOManager *manager, Printer_struct *printer,
                              DeviceStatus_struct *out);
int getPrinterStatusByManager(DeviceIOManager *manager, Printer_struct *printer,
                              PrinterStatus_struct *out);
