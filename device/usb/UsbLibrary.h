/*
 * Sets the contract between the USB layer and whatever carries out its calls. Results and
 * out-parameters follow libusb, so a scripted bus has to return the same negative error numbers.
 * The caller keeps the pairs together: init with exit, getDeviceList with freeDeviceList,
 * getConfigDescriptor with freeConfigDescriptor, open with close, claimInterface with
 * releaseInterface.
 */
#pragma once

#include <libusb.h>

#include <sys/types.h>

// The libusb calls the USB layer makes, one method per call, so that the
// layer can run on a scripted bus in tests. LibusbLibrary passes each call
// straight to libusb-1.0 on the default context.
class UsbLibrary
{
public:
    virtual ~UsbLibrary() = default;

    virtual int init() = 0;
    virtual void exit() = 0;

    virtual ssize_t getDeviceList(libusb_device ***list) = 0;
    // With unrefDevices non-zero the list's references go too, so a device needed afterwards must
    // already be open; its handle keeps it alive.
    virtual void freeDeviceList(libusb_device **list, int unrefDevices) = 0;
    virtual int getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor)
        = 0;
    virtual int getConfigDescriptor(
        libusb_device *device, uint8_t index, libusb_config_descriptor **config)
        = 0;
    virtual void freeConfigDescriptor(libusb_config_descriptor *config) = 0;
    virtual uint8_t getBusNumber(libusb_device *device) = 0;
    virtual uint8_t getDeviceAddress(libusb_device *device) = 0;

    virtual int open(libusb_device *device, libusb_device_handle **handle) = 0;
    virtual void close(libusb_device_handle *handle) = 0;
    virtual int getStringDescriptorAscii(
        libusb_device_handle *handle, uint8_t index, unsigned char *data, int length)
        = 0;
    virtual int getConfiguration(libusb_device_handle *handle, int *configuration) = 0;
    virtual int setConfiguration(libusb_device_handle *handle, int configuration) = 0;
    virtual int kernelDriverActive(libusb_device_handle *handle, int interfaceNumber) = 0;
    virtual int detachKernelDriver(libusb_device_handle *handle, int interfaceNumber) = 0;
    virtual int attachKernelDriver(libusb_device_handle *handle, int interfaceNumber) = 0;
    virtual int claimInterface(libusb_device_handle *handle, int interfaceNumber) = 0;
    virtual int releaseInterface(libusb_device_handle *handle, int interfaceNumber) = 0;

    virtual int controlTransfer(libusb_device_handle *handle, uint8_t requestType, uint8_t request,
        uint16_t value, uint16_t index, unsigned char *data, uint16_t length,
        unsigned int timeoutMs)
        = 0;
    // A time-out can still leave transferred above 0, so both it and the result have to be looked
    // at.
    virtual int bulkTransfer(libusb_device_handle *handle, unsigned char endpoint,
        unsigned char *data, int length, int *transferred, unsigned int timeoutMs)
        = 0;
};
