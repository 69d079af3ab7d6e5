#pragma once

#include "DeviceIO.h"

#include <libusb.h>

class UsbLibrary;

// One USB printer through libusb: found by its manufacturer and product
// strings (and serial number), one interface claimed, and the four kinds of
// transfer the printer understands. Not thread-safe: UsbIO serialises its use.
//
// Results are libusb's own (negative errors) unless said otherwise.
class UsbApi
{
public:
    // The setup packets of the printer's requests, interface 0 (wIndex 0x0100 on 1).
    enum : uint8_t {
        vendorOutType = 0x41, // vendor, host to device, interface
        vendorInType = 0xC1, // vendor, device to host, interface
        classInType = 0xA1, // class, device to host, interface
        vendorOutRequest = 0x4D,
        vendorInRequest = 0x00,
        getDeviceIdRequest = 0x00, // printer class GET_DEVICE_ID
    };
    enum : uint16_t {
        vendorOutValue = 0x3C2B,
        vendorInValue = 0x0000,
        getDeviceIdValue = 0x0001,
    };
    enum : unsigned int {
        controlTimeoutMs = 5000,
        bulkOutTimeoutMs = 5000,
        bulkInTimeoutMs = 30000,
    };
    // What getLastError reports after a failed read or bulk transfer.
    static constexpr int transferError = LinkUsbTransferFailed;

    // The library is borrowed; the default is the real libusb.
    UsbApi();
    explicit UsbApi(UsbLibrary &usbLibrary);
    ~UsbApi();
    UsbApi(const UsbApi &) = delete;
    UsbApi &operator=(const UsbApi &) = delete;

    int usbInit();
    int usbExit();

    // 0 when a device matched; its handle is then open.
    int openByName(const char *makeModel, const char *serial);
    int openById(int vendorId, int productId, const char *serial);
    int findDevice();
    // Calls `callback` for each device until one returns 0; the last result,
    // -1 for an empty list.
    int forEachUsbDevice(int (*callback)(libusb_device *device, void *userData), void *userData);
    // The callback of findDevice; `api` is the UsbApi whose wanted texts apply.
    // 0 on a match (device and handle recorded, handle left open).
    static int matchDevice(libusb_device *candidate, void *api);

    int claim(int interfaceNumber);
    int setupConfiguration(
        libusb_device *device, libusb_device_handle *handle, int interfaceNumber);
    int claimInterface(libusb_device_handle *handle, int interfaceNumber);
    int releaseInterface(libusb_device_handle *handle, int interfaceNumber);
    int close();

    int write(const char *buf, int len);
    int read(char *buf, int len);
    // The IEEE-1284 device id as zero-terminated text at the start of buf; 0 or -1.
    int getDeviceId(char *buf, int len);
    int getDeviceAddress(int *address, int *bus);
    int write_bulk(const char *buf, int len);
    int read_bulk(char *buf, int len);
    // What has come within `waitMs`: the bytes read, 0 when none came (a
    // time-out ends the wait, not the device), negative on a failure.
    int read_bulk_some(char *buf, int len, int waitMs);
    int getLastError() const { return lastError; }

    bool isOpen() const { return handle != nullptr; }

private:
    int match(libusb_device *candidate);
    uint16_t requestIndex() const;
    int bulk(unsigned char endpoint, unsigned char *data, int len, unsigned int timeoutMs,
        bool partialOnTimeout = false);

    UsbLibrary &library;

    int lastError = 0;
    int interfaceNumber = 0;
    int bulkIn = 0;
    int bulkOut = 0;
    int wantedVendorId = 0;
    int wantedProductId = 0;
    char wantedSerial[256] = {};
    char wantedMakeModel[256] = {};
    libusb_device *device = nullptr;
    libusb_device_handle *handle = nullptr;
};
