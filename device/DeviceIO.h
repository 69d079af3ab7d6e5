#pragma once

#include "PrinterRecords.h"

// What a transport is, as getDeviceType and getUriKind answer it. The
// vendor channel waits after a USB write and opens port 9100 on the network.
enum DeviceKind {
    DeviceKindNone = 0,
    DeviceKindUsb = 1,
    DeviceKindNetwork = 2,
};

// What getDeviceLinkStatus answers: the trouble of the transport's last
// transfer. The network transport sets LinkReadTimedOut at the start of
// every write too, so it reads so after a write until the next read.
enum DeviceLinkStatus {
    LinkOk = 0,
    LinkWriteTimedOut = 1, // network: a write was not confirmed in time
    LinkUsbTransferFailed = 100, // USB: a read or bulk transfer failed
    LinkReadTimedOut = 101, // network: no data within a read wait, or the printer closed
};

// The transport to one printer, whatever its connection. NetIO talks TCP and
// SNMP to a network printer, UsbIO talks to a USB printer through libusb.
// The order of the virtual operations is fixed: both programs and both
// transports rely on it.
class DeviceIO
{
public:
    virtual ~DeviceIO();

    virtual int getDeviceType() = 0;
    virtual int close() = 0;
    virtual int write(const char *buf, int len) = 0;
    virtual int read(char *buf, int len) = 0;
    virtual int getDeviceId_without_open(char *buf, int len) = 0;
    virtual int write_bulk(const char *buf, int len) = 0;
    virtual int read_bulk(char *buf, int len) = 0;
    virtual int open(int mode) = 0;
    virtual int resolve(const char *uri) = 0;
    virtual bool isConnected() = 0;
    virtual int getDeviceId(char *buf, int len) = 0;
    virtual const char *getDeviceAddress() = 0;
    virtual int getDeviceLinkStatus() = 0;

    // Printer-taking forms: resolve the printer's device URI, then act.
    virtual int open(Printer_struct *printer, int mode);
    virtual int resolve(Printer_struct *printer);
    virtual bool isConnected(Printer_struct *printer);
    virtual const char *getDeviceAddress(Printer_struct *printer);
    virtual int getDeviceId(Printer_struct *printer, char *buf, int len);

    // One request and its reply (the vendor channel's exchange), for a
    // transport that carries a byte stream. beginExchange, before the
    // request goes out, drops what the printer sent before it (the rest of
    // an abandoned reply, a packet nobody asked for), and from then on the
    // reads of the reply share one read wait, however the bytes trickle in;
    // endExchange ends that. The USB control transfers need neither.
    virtual void beginExchange() { }
    virtual void endExchange() { }

    // A bulk read that gives the caller back control: whatever has arrived,
    // up to `len` bytes, waiting at most `waitMs` for the first of them. The
    // bytes read, 0 when none came in time, negative when the connection
    // failed. The scanner's page data is read this way, so that a cancel and
    // the page's own deadline are seen while a scanner is silent. A
    // transport that cannot wait in slices reads as read_bulk does.
    virtual int read_bulk_some(char *buf, int len, int waitMs);

    int setUri(const char *uri);
    bool is_the_same_device(Printer_struct *printer);
    // Whether the last open found the device (USB); always 0 on the network.
    unsigned char foundFlag() const { return found; }

protected:
    DeviceIO() = default;

    unsigned char found = 0;
    char uri[256] = {};
    unsigned char opened = 0;
};

// DeviceKindUsb for a "usb://" URI, DeviceKindNetwork for every other (and
// for none).
int getUriKind(const char *uri);
