#pragma once

#include "DeviceIO.h"
#include "files/FileLocker.h"
#include "usb/TransportLock.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class UsbApi;
class UsbLibrary;

// The transport to a USB printer. A USB device serves one user at a time,
// but the panel's commands, the panel's status poll, the status service and
// an outside scan component all want it, so every open goes through shared
// files in /tmp:
//   /tmp/.stm_lock        held by whoever has a USB printer open;
//   /tmp/.scanner_info    names the printer open for command use, so that a
//                         status reader of that printer backs off at once;
//   /tmp/.qnzelscan_lock  held by the scan component while it scans, and by
//                         us (when free) while we have a printer open;
//   /tmp/.qnzelscan_used  the bus and address the scan component uses.
// Lock order: this transport's own lock, the USB lock, the scan lock.
class UsbIO : public DeviceIO
{
public:
    struct Arbitration
    {
        // How long an open waits for the USB lock, which any local user can hold.
        int lockWaitMs = 30000;
        // Whether the printer's CUPS queue is printing (then we keep off the device).
        bool (*queueBusy)(const char *deviceUri) = nullptr; // null: ask the CUPS scheduler
        // Told once per open that finds the printer held by another user and
        // starts to wait for it: a test lets go of the printer only then.
        std::function<void()> waiting;
    };

    UsbIO();
    // The library is borrowed (tests hand in a scripted bus).
    explicit UsbIO(UsbLibrary &library);
    UsbIO(UsbLibrary &library, const Arbitration &arbitrationFiles);
    ~UsbIO() override;
    UsbIO(const UsbIO &) = delete;
    UsbIO &operator=(const UsbIO &) = delete;

    using DeviceIO::getDeviceAddress;
    using DeviceIO::getDeviceId;
    using DeviceIO::isConnected;
    using DeviceIO::open;

    int getDeviceType() override { return DeviceKindUsb; }
    int close() override;
    int write(const char *buf, int len) override;
    int read(char *buf, int len) override;
    int getDeviceId_without_open(char *buf, int len) override;
    int write_bulk(const char *buf, int len) override;
    int read_bulk(char *buf, int len) override;
    int read_bulk_some(char *buf, int len, int waitMs) override;
    // mode < 0: status use of interface 0; mode >= 0: command use of that interface.
    int open(int mode) override;
    int resolve(const char *uri) override;
    int resolve(Printer_struct *printer) override;
    bool isConnected() override;
    int getDeviceId(char *buf, int len) override;
    const char *getDeviceAddress() override;
    int getDeviceLinkStatus() override;

    // The device the scan component names in /tmp/.qnzelscan_used; true when
    // both numbers are non-zero.
    bool getScanUsedDevice(int *address, int *bus);
    // The URI the scan component names, only while it holds its lock.
    bool getScanUsedUri(QString *uri);

private:
    int open_device(int interfaceNumber);
    bool heldForCommandUse() const;
    TransportLock::Result takeTransportLock();
    bool takeUsbLock();
    void tellWaiting();
    void releaseSharedLocks();

    std::unique_ptr<UsbApi> usbApi;
    uint32_t idsKnown = 0;
    int bus = 0;
    int address = -1;
    int vendorId = -1;
    int productId = -1;
    char serial[256] = {};
    QString makeModel;
    FileLocker scanLock;
    FileLocker stmLock;
    TransportLock mutex;
    Arbitration arbitration;
    QByteArray addressText;
};
