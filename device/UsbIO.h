#pragma once

#include "DeviceIO.h"

// The transport to a USB printer. Until the USB layer is in place every
// operation fails cleanly, so a USB queue reads as "not reachable".
class UsbIO : public DeviceIO
{
public:
    UsbIO() = default;
    ~UsbIO() override = default;

    using DeviceIO::getDeviceAddress;
    using DeviceIO::getDeviceId;
    using DeviceIO::isConnected;
    using DeviceIO::open;

    int getDeviceType() override { return 1; }
    int close() override { return -1; }
    int write(const char *, int) override { return -1; }
    int read(char *, int) override { return -1; }
    int getDeviceId_without_open(char *, int) override { return -1; }
    int write_bulk(const char *, int) override { return -1; }
    int read_bulk(char *, int) override { return -1; }
    int open(int) override { return -1; }
    int resolve(const char *uri) override;
    int resolve(Printer_struct *printer) override;
    bool isConnected() override { return false; }
    int getDeviceId(char *, int) override { return -1; }
    const char *getDeviceAddress() override { return ""; }
    int getDeviceLinkStatus() override { return 0; }
};
