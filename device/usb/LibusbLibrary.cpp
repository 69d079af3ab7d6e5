/*
 * Forwards each call to the matching libusb-1.0 function and hands back its result unchanged, so
 * libusb's negative error codes reach the caller as they are. Init, exit and the device list name
 * the default context by a null pointer, and the other calls work on the devices and handles that
 * come from it. Nothing is checked, retried or logged here; UsbApi does the checking and decides
 * what a failure means.
 */
#include "usb/LibusbLibrary.h"

// The function-local static is built on the first call, and C++ guarantees that this happens once
// even when several threads arrive together.
LibusbLibrary &LibusbLibrary::instance()
{
    static LibusbLibrary library;
    return library;
}

int LibusbLibrary::init()
{
    return libusb_init(nullptr);
}

void LibusbLibrary::exit()
{
    libusb_exit(nullptr);
}

// Returns the number of devices or a negative error. The list belongs to libusb and has to go back
// through freeDeviceList.
ssize_t LibusbLibrary::getDeviceList(libusb_device ***list)
{
    return libusb_get_device_list(nullptr, list);
}

void LibusbLibrary::freeDeviceList(libusb_device **list, int unrefDevices)
{
    libusb_free_device_list(list, unrefDevices);
}

int LibusbLibrary::getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor)
{
    return libusb_get_device_descriptor(device, descriptor);
}

// `index` counts configurations from 0; it is not the bConfigurationValue that setConfiguration
// takes.
int LibusbLibrary::getConfigDescriptor(
    libusb_device *device, uint8_t index, libusb_config_descriptor **config)
{
    return libusb_get_config_descriptor(device, index, config);
}

void LibusbLibrary::freeConfigDescriptor(libusb_config_descriptor *config)
{
    libusb_free_config_descriptor(config);
}

uint8_t LibusbLibrary::getBusNumber(libusb_device *device)
{
    return libusb_get_bus_number(device);
}

uint8_t LibusbLibrary::getDeviceAddress(libusb_device *device)
{
    return libusb_get_device_address(device);
}

// A successful open takes its own reference on the device, which keeps it valid after the device
// list is freed.
int LibusbLibrary::open(libusb_device *device, libusb_device_handle **handle)
{
    return libusb_open(device, handle);
}

void LibusbLibrary::close(libusb_device_handle *handle)
{
    libusb_close(handle);
}

int LibusbLibrary::getStringDescriptorAscii(
    libusb_device_handle *handle, uint8_t index, unsigned char *data, int length)
{
    return libusb_get_string_descriptor_ascii(handle, index, data, length);
}

int LibusbLibrary::getConfiguration(libusb_device_handle *handle, int *configuration)
{
    return libusb_get_configuration(handle, configuration);
}

int LibusbLibrary::setConfiguration(libusb_device_handle *handle, int configuration)
{
    return libusb_set_configuration(handle, configuration);
}

int LibusbLibrary::kernelDriverActive(libusb_device_handle *handle, int interfaceNumber)
{
    return libusb_kernel_driver_active(handle, interfaceNumber);
}

int LibusbLibrary::detachKernelDriver(libusb_device_handle *handle, int interfaceNumber)
{
    return libusb_detach_kernel_driver(handle, interfaceNumber);
}

int LibusbLibrary::attachKernelDriver(libusb_device_handle *handle, int interfaceNumber)
{
    return libusb_attach_kernel_driver(handle, interfaceNumber);
}

int LibusbLibrary::claimInterface(libusb_device_handle *handle, int interfaceNumber)
{
    return libusb_claim_interface(handle, interfaceNumber);
}

int LibusbLibrary::releaseInterface(libusb_device_handle *handle, int interfaceNumber)
{
    return libusb_release_interface(handle, interfaceNumber);
}

// Success is the number of bytes moved, unlike bulkTransfer, which returns 0 and reports the count
// through `transferred`.
int LibusbLibrary::controlTransfer(libusb_device_handle *handle, uint8_t requestType,
    uint8_t request, uint16_t value, uint16_t index, unsigned char *data, uint16_t length,
    unsigned int timeoutMs)
{
    return libusb_control_transfer(
        handle, requestType, request, value, index, data, length, timeoutMs);
}

// `transferred` can be above 0 even on a time-out, because part of the data may already have
// moved. UsbApi::bulk relies on this.
int LibusbLibrary::bulkTransfer(libusb_device_handle *handle, unsigned char endpoint,
    unsigned char *data, int length, int *transferred, unsigned int timeoutMs)
{
    return libusb_bulk_transfer(handle, endpoint, data, length, transferred, timeoutMs);
}
