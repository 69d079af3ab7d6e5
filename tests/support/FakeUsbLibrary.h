#pragma once

#include "usb/UsbLibrary.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {
class ScannerEngine;
class SimPrinter;
}

// One control or bulk transfer as the device saw it.
struct FakeUsbTransfer
{
    uint8_t requestType = 0; // 0 for a bulk transfer
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    int length = 0;
    unsigned int timeoutMs = 0;
    uint8_t endpoint = 0; // bulk transfers only
};

// A printer on the fake bus. Interface i has a bulk OUT endpoint 0x01 + 2i,
// a bulk IN endpoint 0x81 + 2i and an interrupt IN endpoint 0x82 + 2i; the
// kernel's printer driver starts bound to every interface.
struct FakeUsbDevice
{
    uint8_t bus = 1;
    uint8_t address = 2;
    // A missing string has descriptor index 0; an unreadable one fails to read.
    std::optional<std::string> manufacturer = std::string("NORVEL");
    std::optional<std::string> product = std::string("Tessiro M3");
    std::optional<std::string> serial = std::string("QZSIM0000001");
    bool unreadableProduct = false;
    int activeConfiguration = 1; // 0: unconfigured
    int interfaces = 2;
    int openError = 0; // libusb_open fails with this
    int claimError = 0; // claiming any interface fails with this

    // Vendor requests, the device id and the scanner come from the
    // simulated printer's engines (its sockets are never started). The
    // printer answers each IN transfer with its reply to the last OUT
    // request, so scripted faults play out one per transfer. The scanner
    // answers on the bulk endpoints of interface 0, one scanner channel
    // (as one TCP connection) per claim; a scanner that drops the line
    // fails the IN transfers that follow.
    sim::SimPrinter *printer = nullptr;
    std::shared_ptr<sim::ScannerEngine> scanner;
    // Raw answer to GET_DEVICE_ID instead of the printer's device id, which
    // otherwise comes with a big-endian length that counts itself.
    std::optional<std::vector<uint8_t>> deviceIdReply;

    // Bulk endpoints of a device without a printer: what the host sent, and
    // what the next IN transfers hand out.
    std::vector<uint8_t> bulkReceived;
    std::vector<uint8_t> bulkToSend;

    std::set<int> kernelDriverBound;
};

// A USB bus of scripted printers behind the interface of libusb calls. It is
// safe to use from several threads (each UsbIO on its own thread).
class FakeUsbLibrary : public UsbLibrary
{
public:
    // The device stays at this address for the life of the library.
    FakeUsbDevice &plug(FakeUsbDevice device);

    // A device list request fails with this (0: it works).
    void setListError(int error);

    // Balance checks: init calls not yet matched by exit, handles open,
    // interfaces claimed.
    int initDepth() const;
    int openHandles() const;
    int claimedInterfaces() const;
    std::vector<FakeUsbTransfer> transfers() const;
    void clearTransfers();

    int init() override;
    void exit() override;
    ssize_t getDeviceList(libusb_device ***list) override;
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

private:
    struct Handle;
    int vendorIn(Handle *handle, unsigned char *data, int length, unsigned int timeoutMs);
    int deviceId(FakeUsbDevice &device, unsigned char *data, int length);
    int scannerTransfer(FakeUsbDevice &device, unsigned char endpoint, unsigned char *data,
        int length, int *transferred);

    mutable std::mutex mutex;
    std::deque<FakeUsbDevice> devices;
    std::set<Handle *> handles;
    std::vector<FakeUsbTransfer> log;
    int listError = 0;
    int depth = 0;
};
