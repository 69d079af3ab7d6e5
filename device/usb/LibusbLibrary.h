/*
 * Implements the UsbLibrary interface on top of libusb, so that UsbApi can work through a
 * UsbLibrary reference without knowing what is behind it. UsbApi's default constructor takes the
 * shared instance, while its other constructor accepts a different implementation. The calls come
 * in pairs that the caller must balance: init with exit, getDeviceList with freeDeviceList,
 * getConfigDescriptor with freeConfigDescriptor, open with close, and claimInterface with
 * releaseInterface.
 */
#pragma once

#include "usb/UsbLibrary.h"

// The real bus: every call goes straight to libusb-1.0 on its default
// context. It keeps no state, so one object serves the whole program.
class LibusbLibrary : public UsbLibrary
{
public:
    static LibusbLibrary &instance();

    int init() override;
    void exit() override;

    ssize_t getDeviceList(libusb_device ***list) override;
    // A non-zero `unrefDevices` also drops the list's reference on each device, so a device used
    // afterwards needs a reference of its own, such as an open handle.
    void freeDeviceList(libusb_device **list, int unrefDevices) override;
    int getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor) override;
    int getConfigDescriptor(
        libusb_device *device, uint8_t index, libusb_config_descriptor **config) override;
    void freeConfigDescriptor(libusb_config_descriptor *config) override;
    uint8_t getBusNumber(libusb_device *device) override;
    uint8_t getDeviceAddress(libusb_device *device) override;

    int open(libusb_device *device, libusb_device_handle **handle) override;
    void close(libusb_device_handle *handle) override;
    int getStringDescriptorAscii(
        libusb_device_handle *handle, uint8_t index, unsigned char *data, int length) override;
    int getConfiguration(libusb_device_handle *handle, int *configuration) override;
    int setConfiguration(libusb_device_handle *handle, int configuration) override;
    // 1 when a kernel driver holds the interface, 0 when none does, negative on an error, so
    // callers compare with 1 and do not test for non-zero.
    int kernelDriverActive(libusb_device_handle *handle, int interfaceNumber) override;
    int detachKernelDriver(libusb_device_handle *handle, int interfaceNumber) override;
    int attachKernelDriver(libusb_device_handle *handle, int interfaceNumber) override;
    int claimInterface(libusb_device_handle *handle, int interfaceNumber) override;
    int releaseInterface(libusb_device_handle *handle, int interfaceNumber) override;

    int controlTransfer(libusb_device_handle *handle, uint8_t requestType, uint8_t request,
        uint16_t value, uint16_t index, unsigned char *data, uint16_t length,
        unsigned int timeoutMs) override;
    int bulkTransfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data,
        int length, int *transferred, unsigned int timeoutMs) override;
};
