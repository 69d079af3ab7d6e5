#pragma once

#include "operations/SimulatedPrinterFixture.h"
#include "printer-sim/SimPrinter.h"
#include "scan/ScanParameters.h"
#include "scan/ScanProgressReporter.h"
#include "scan/Scanner.h"
#include "support/FakeUsbDeviceManager.h"
#include "support/FakeUsbLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

inline UIStruct_scanSettings scanSettings(int dpi, int color, int originalSize)
{
    UIStruct_scanSettings settings;
    settings.dpi = dpi;
    settings.color = color;
    settings.originalSize = originalSize;
    settings.brightness = settings.contrast = 50;
    return settings;
}

// Scans against the simulated printer on 127.0.0.5: its scanner on TCP
// 53010, or the same scanner behind the fake USB bus. Every wait of the
// scan is recorded instead of slept, every screen update and every status
// the current printer is given is kept.
class ScanAgainstSimulator : public ::testing::Test
{
protected:
    static constexpr const char *usbUri = "usb://NORVEL/Tessiro%20M3?serial=QZSIM0000001";

    void SetUp() override
    {
        ASSERT_TRUE(printer.start());
        ASSERT_TRUE(folder.isValid());
    }

    static NetIO::Timeouts waits()
    {
        NetIO::Timeouts timeouts;
        timeouts.connectMs = 1000;
        timeouts.writeMs = 2000;
        // Far beyond what a page takes even emulated on a loaded machine
        // (11 s), so a test can tell an end that came with the printer's
        // answer from a read wait sat out.
        timeouts.readMs = 60000;
        return timeouts;
    }

    void overUsb()
    {
        FakeUsbDevice device;
        device.printer = &printer;
        bus.plug(device);
        devices = std::make_unique<FakeUsbDeviceManager>(bus);
        uri = usbUri;
    }

    int scan(const UIStruct_scanSettings &settings)
    {
        if (!devices)
            devices = std::make_unique<SimNetManager>(waits());
        Printer_struct record {};
        strncpy(record.deviceUri, uri.c_str(), sizeof record.deviceUri - 1);
        scanner
            = std::make_unique<Scanner>(devices.get(), [this](int ms) { pauses.push_back(ms); });
        scanner->setWaits(channelWaits);
        ScanProgressReporter reporter(
            [this](UIStruct_ScanPara *para) {
                updates.push_back(*para);
                if (onUpdate)
                    onUpdate(*para);
            },
            [this](int status) { printerStatus.push_back(status); });
        block = ScanParameters::fromSettings(
            settings, folder.path(), [&reporter](ScanParameters &b) { reporter.report(b); });
        return scanner->scan(&record, block);
    }

    // The scanner commands as their letters, "lilu" for a lock, a start and
    // an unlock.
    std::string letters() const
    {
        std::string out;
        for (const sim::JournalEntry &entry : printer.journal().entries())
            if (entry.channel == "scanner" && entry.bytes.size() >= 2)
                out += char(entry.bytes[1]);
        return out;
    }
    // The letters once the printer has taken them all: a command the panel
    // sends without waiting for its answer may still be on its way.
    std::string lettersSoon(const std::string &expected) const
    {
        for (int i = 0; i < 100 && letters() != expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return letters();
    }
    sim::Bytes startCommand() const
    {
        for (const sim::JournalEntry &entry : printer.journal().entries())
            if (entry.channel == "scanner" && entry.bytes.size() >= 2 && entry.bytes[1] == 'i')
                return entry.bytes;
        return {};
    }
    void script(const std::function<void(sim::ScannerFault &)> &edit)
    {
        sim::ScannerFault fault = printer.faults().scannerFault();
        edit(fault);
        printer.faults().setScannerFault(fault);
    }
    std::vector<int> states() const
    {
        std::vector<int> out;
        for (const UIStruct_ScanPara &para : updates)
            out.push_back(para.state);
        return out;
    }
    bool completed() const
    {
        for (const UIStruct_ScanPara &para : updates)
            if (para.state == UIStruct::CMDState_scanPageComplete)
                return true;
        return false;
    }
    QStringList filesLeft() const { return QDir(folder.path()).entryList(QDir::Files); }

    mutable sim::SimPrinter printer { "127.0.0.5" };
    FakeUsbLibrary bus;
    std::unique_ptr<DeviceIOManager> devices;
    std::string uri = "socket://127.0.0.5";
    QTemporaryDir folder;
    std::unique_ptr<Scanner> scanner;
    ScanParameters block;
    std::vector<int> pauses;
    std::vector<UIStruct_ScanPara> updates;
    std::vector<int> printerStatus;
    std::function<void(const UIStruct_ScanPara &)> onUpdate;
    ScannerChannel::Waits channelWaits;
};
