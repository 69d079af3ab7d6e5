#pragma once

#include "DeviceManager.h"
#include "usb/UsbIO.h"

class FakeUsbLibrary;

// Lends every printer the one USB transport on the fake bus, as
// DeviceManager lends its USB transport, so the device operations run their
// whole command road over "USB". No CUPS scheduler runs in the tests, so
// queues never count as printing here; the USB-lock wait is short.
class FakeUsbDeviceManager : public DeviceIOManager
{
public:
    explicit FakeUsbDeviceManager(FakeUsbLibrary &bus, int lockWaitMs = 2000);

    DeviceIO *getDevice(Printer_struct *printer) override;

    static UsbIO::Arbitration arbitration(int lockWaitMs);

    UsbIO usb;
};
