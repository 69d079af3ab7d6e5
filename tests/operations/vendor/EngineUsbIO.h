#pragma once

#include "DeviceIO.h"
#include "printer-sim/SimPrinter.h"

#include <algorithm>
#include <cstring>

// A USB printer made of the simulated printer's socket-free vendor engine:
// a write is the control transfer OUT, and every read is a transfer IN that
// the printer answers with its reply to the last request. Each read thus
// asks the engine again, which plays the scripted faults one by one.
class EngineUsbIO : public DeviceIO
{
public:
    using DeviceIO::getDeviceAddress;
    using DeviceIO::getDeviceId;
    using DeviceIO::isConnected;
    using DeviceIO::open;
    using DeviceIO::resolve;

    explicit EngineUsbIO(sim::SimPrinter &simulated)
        : printer(simulated)
    { }

    int getDeviceType() override { return DeviceKindUsb; }
    int close() override { return 0; }
    int write(const char *buf, int len) override
    {
        request.assign(
            reinterpret_cast<const uint8_t *>(buf), reinterpret_cast<const uint8_t *>(buf) + len);
        return len;
    }
    int read(char *buf, int len) override
    {
        if (request.empty())
            return -1; // nothing asked yet: the clear-input read after open
        sim::JournalEntry entry;
        entry.channel = "usb";
        entry.bytes = request;
        const sim::VendorOutcome outcome = printer.vendorEngine().handle(request);
        entry.note = outcome.note;
        printer.journal().record(entry);
        if (outcome.action != sim::VendorOutcome::Action::Reply)
            return -1;
        const int count = std::min(len, int(outcome.reply.size()));
        memcpy(buf, outcome.reply.data(), size_t(count));
        return count;
    }
    int getDeviceId_without_open(char *, int) override { return -1; }
    int write_bulk(const char *buf, int len) override { return write(buf, len); }
    int read_bulk(char *buf, int len) override { return read(buf, len); }
    int open(int) override { return 0; }
    int resolve(const char *newUri) override { return setUri(newUri); }
    bool isConnected() override { return true; }
    int getDeviceId(char *, int) override { return -1; }
    const char *getDeviceAddress() override { return "USB001"; }
    int getDeviceLinkStatus() override { return 0; }

private:
    sim::SimPrinter &printer;
    sim::Bytes request;
};
