#pragma once

#include "DeviceManager.h"
#include "support/FakeUsbDeviceManager.h"
#include "support/FakeUsbLibrary.h"
#include "vendor/LShell.h"
#include "net/NetIO.h"
#include "printer-sim/SimPrinter.h"
#include "UIDeviceManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A network transport with short waits whose IEEE-1284 device id the test
// chooses (the real one comes over SNMP).
class ScriptedIdNetIO : public NetIO
{
public:
    using NetIO::getDeviceId;
    explicit ScriptedIdNetIO(const Timeouts &waits)
        : NetIO(waits)
    { }
    using NetIO::open;
    int getDeviceId(char *buf, int len) override
    {
        strncpy(buf, deviceId.c_str(), size_t(len));
        return 0;
    }
    int open(int mode) override
    {
        ++opens;
        return NetIO::open(mode);
    }
    std::string deviceId;
    int opens = 0;
};

// Lends the one network transport to every printer.
class SimNetManager : public DeviceIOManager
{
public:
    explicit SimNetManager(const NetIO::Timeouts &timeouts)
        : net(timeouts)
    { }
    DeviceIO *getDevice(Printer_struct *printer) override
    {
        net.resolve(printer);
        return &net;
    }
    ScriptedIdNetIO net;
};

// The simulated printer on 127.0.0.5:9100 and the device operations aimed
// at it, with every pause recorded together with the number of requests
// the printer had seen by then.
class SimulatedPrinter : public ::testing::Test
{
protected:
    struct Pause
    {
        int ms;
        size_t requestsBefore;
        bool operator==(const Pause &other) const
        {
            return ms == other.ms && requestsBefore == other.requestsBefore;
        }
    };

    static NetIO::Timeouts shortWaits()
    {
        NetIO::Timeouts timeouts;
        timeouts.connectMs = 1000;
        timeouts.writeMs = 1000;
        timeouts.readMs = 300;
        return timeouts;
    }

    void SetUp() override
    {
        ASSERT_TRUE(printer.start());
        auto devices = std::make_unique<SimNetManager>(shortWaits());
        net = &devices->net;
        operations = std::make_unique<UIDeviceManager>(nullptr, std::move(devices));
        operations->setPause([this](int ms) { pauses.push_back({ ms, requests().size() }); });
        device.url = QStringLiteral("socket://127.0.0.5");
        device.name = QStringLiteral("office");
        operations->setDevice(&device);
    }

    std::vector<sim::Bytes> requests() const
    {
        std::vector<sim::Bytes> out;
        for (const sim::JournalEntry &entry : printer.journal().entries()) {
            // "usb" is what the fake bus journals for a vendor request.
            if (entry.channel == "vendor" || entry.channel == "usb")
                out.push_back(entry.bytes);
        }
        return out;
    }

    // "class/sub" of every request, in order.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const sim::Bytes &r : requests()) {
            char text[16];
            snprintf(
                text, sizeof text, "%x/%u", unsigned(r.at(4) | r.at(5) << 8), unsigned(r.at(10)));
            out.push_back(text);
        }
        return out;
    }

    mutable sim::SimPrinter printer { "127.0.0.5" };
    ScriptedIdNetIO *net = nullptr;
    std::unique_ptr<UIDeviceManager> operations;
    std::vector<Pause> pauses;
    UIStruct_device device;
};

// The same printer over both transports: TCP to its vendor port, and USB
// through the fake bus, whose device answers from the same engines, so the
// journal shows what each transport put on the wire.
enum class Transport { Network, Usb };

class OnBothTransports : public SimulatedPrinter, public ::testing::WithParamInterface<Transport>
{
protected:
    static constexpr const char *usbUri = "usb://NORVEL/Tessiro%20M3?serial=QZSIM0000001";

    void SetUp() override
    {
        SimulatedPrinter::SetUp();
        if (GetParam() != Transport::Usb)
            return;
        FakeUsbDevice usbPrinter;
        usbPrinter.printer = &printer;
        bus.plug(usbPrinter);
        operations = std::make_unique<UIDeviceManager>(nullptr,
            std::make_unique<FakeUsbDeviceManager>(bus), std::make_unique<FakeUsbDeviceManager>(bus));
        operations->setPause([this](int ms) { pauses.push_back({ ms, requests().size() }); });
        device.url = QString::fromLatin1(usbUri);
        operations->setDevice(&device);
    }

    const char *deviceUri() const
    {
        return GetParam() == Transport::Usb ? usbUri : "socket://127.0.0.5";
    }

    std::unique_ptr<DeviceIOManager> makeDevices()
    {
        if (GetParam() == Transport::Usb)
            return std::make_unique<FakeUsbDeviceManager>(bus);
        return std::make_unique<SimNetManager>(shortWaits());
    }

    FakeUsbLibrary bus;
};

inline std::string hexOf(const sim::Bytes &bytes, size_t from = 0, size_t count = std::string::npos)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = from; i < bytes.size() && i - from < count; ++i) {
        if (i > from)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}
