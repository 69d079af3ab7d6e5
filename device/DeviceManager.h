#pragma once

#include "PrinterRecords.h"

#include <QString>

class DeviceIO;
class NetIO;
class UsbIO;

// Lends out the transport that fits a printer's device URI.
class DeviceIOManager
{
public:
    virtual ~DeviceIOManager() = default;
    virtual DeviceIO *getDevice(Printer_struct *printer) = 0;
};

// Owns one transport of each kind and re-resolves it for each printer, so
// one manager serves one thread at a time.
class DeviceManager : public DeviceIOManager
{
public:
    DeviceManager();
    ~DeviceManager() override;
    DeviceManager(const DeviceManager &) = delete;
    DeviceManager &operator=(const DeviceManager &) = delete;

    // Borrowed: valid as long as the manager.
    DeviceIO *getDevice(Printer_struct *printer) override;
    // A new, unresolved transport that the caller deletes.
    static DeviceIO *new_device(Printer_struct *printer);
    static int get_device_connect_status(Printer_struct *printer);

private:
    DeviceIO *current = nullptr;
    UsbIO *usb;
    NetIO *net;
    QString uri;
};
