// The status workers: a USB group read through the USB transport on a
// scripted bus, with the scan component and the print queue as the other
// parties; the network worker with nothing to ask; and the posts that wait
// for a busy worker, and the thread that serves them.
#include "LatestPost.h"
#include "LatestPostWorker.h"
#include "StatusObject.h"
#include "device/usb/UsbHolder.h"
#include "files/UIConfig.h"
#include "printer-sim/SimPrinter.h"
#include "store/StatusManager.h"
#include "support/FakeUsbDeviceManager.h"
#include "support/FakeUsbLibrary.h"
#include "usb/UsbIO.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *const deskUri = "usb://NORVEL/Tessiro%20M3?serial=QZSIM0000001";

Printer_struct printer(const char *name, const char *uri)
{
    Printer_struct p {};
    std::snprintf(p.name, sizeof p.name, "%s", name);
    std::snprintf(p.makeAndModel, sizeof p.makeAndModel, "NORVEL Tessiro M3 Series");
    std::snprintf(p.deviceUri, sizeof p.deviceUri, "%s", uri);
    return p;
}

bool stored(const char *name, PrinterInfo_struct *info)
{
    *info = {};
    return StatusManager().getPrinterInfoFromFile(name, info) == 0;
}

bool queuePrinting(const char *)
{
    return true;
}

} // namespace

TEST(UsbWorker, GroupReadOnceStoredForEveryQueue)
{
    sim::SimPrinter device;
    device.status().setTonerK(64);
    FakeUsbLibrary bus;
    FakeUsbDevice plugged;
    plugged.address = 5;
    plugged.printer = &device;
    bus.plug(plugged);
    UsbIO::Arbitration rules = FakeUsbDeviceManager::arbitration(2000);

    StatusObject object;
    object.setTransportFactory([&bus, &rules](Printer_struct *) { return new UsbIO(bus, rules); });
    const PrinterGroup group = { printer("Desk", deskUri), printer("Desk-copy", deskUri) };

    struct Case
    {
        const char *name;
        bool scanning;
        bool printing;
        int status; // -2: nothing stored
        bool connected;
    };
    const Case cases[] = {
        { "idle device", false, false, 0, true },
        // Stored as the code; the store reads it back as a reachable
        // printer whose printer status is that code.
        { "a scan holds the device", true, false, UIConfig::usb_error_scanning, true },
        { "one of its queues prints: records keep what they had", false, true, -2, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A marker the printing case must leave alone.
        for (const Printer_struct &p : group) {
            PrinterInfo_struct marker {};
            marker.printer = p;
            marker.printer.status = 77;
            StatusManager().savePrinterInfoToFile(p.name, &marker);
        }
        rules.queueBusy
            = c.printing ? queuePrinting : FakeUsbDeviceManager::arbitration(0).queueBusy;
        std::unique_ptr<UsbHolder> scanner;
        if (c.scanning) {
            scanner = std::make_unique<UsbHolder>(QStringList { QStringLiteral("scan"),
                QStringLiteral("1"), QStringLiteral("5"), QString::fromLatin1(deskUri) });
            ASSERT_TRUE(scanner->ready());
        }
        object.update_status(group);
        for (const Printer_struct &p : group) {
            SCOPED_TRACE(p.name);
            PrinterInfo_struct info {};
            ASSERT_TRUE(stored(p.name, &info));
            if (c.status == -2) {
                EXPECT_EQ(info.printer.status, 77);
                continue;
            }
            EXPECT_EQ(bool(info.printer.isConnected), c.connected);
            if (c.status == 0) {
                EXPECT_EQ(info.printer.status, 0);
                EXPECT_EQ(info.status.TonelStatusLevelK, 64);
            } else {
                EXPECT_EQ(info.printer.status, 0);
                EXPECT_EQ(info.status.PrinterStatus, c.status);
            }
        }
    }
}

TEST(UsbWorker, DeviceNotOnTheBus)
{
    FakeUsbLibrary bus;
    const UsbIO::Arbitration rules = FakeUsbDeviceManager::arbitration(2000);
    StatusObject object;
    object.setTransportFactory([&bus, &rules](Printer_struct *) { return new UsbIO(bus, rules); });
    object.update_status({ printer("Gone", deskUri) });
    PrinterInfo_struct info {};
    ASSERT_TRUE(stored("Gone", &info));
    EXPECT_NE(info.printer.status, 0);
    EXPECT_FALSE(info.printer.isConnected);

    // An empty group reads nothing and stores nothing.
    ::unlink(UIConfig::status_file);
    object.update_status({});
    object.update_net_status({});
    EXPECT_NE(::access(UIConfig::status_file, F_OK), 0);
}

TEST(LatestPost, NewerPostReplacesTheWaitingOneAndKeysLeaveInTheOrderTheyBeganToWait)
{
    LatestPost<int> posts;
    EXPECT_TRUE(posts.put(QStringLiteral("usb://a"), 1));
    EXPECT_FALSE(posts.put(QStringLiteral("usb://a"), 2));
    EXPECT_TRUE(posts.put(QStringLiteral("usb://b"), 3));
    EXPECT_FALSE(posts.put(QStringLiteral("usb://a"), 4));
    ASSERT_EQ(posts.takeFirst(), 4) << "a replaced value keeps its place";
    EXPECT_TRUE(posts.put(QStringLiteral("usb://a"), 5)) << "served: the next post waits again";
    std::vector<int> rest;
    while (!posts.empty())
        rest.push_back(posts.takeFirst());
    EXPECT_EQ(rest, (std::vector<int> { 3, 5 })) << "a waits behind b, which began before";
    EXPECT_EQ(posts.replacedCount(), 2);
}

TEST(LatestPostWorker, BusyWorkerServesTheNewestPostThenStopsAsItsOwnerChose)
{
    using Worker = LatestPostWorker<int>;
    const struct
    {
        Worker::AtStop atStop;
        std::vector<int> served;
    } cases[] = {
        { Worker::AtStop::ServeWaiting, { 1, 3, 4 } },
        { Worker::AtStop::DropWaiting, { 1 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.atStop == Worker::AtStop::ServeWaiting ? "serve waiting" : "drop waiting");
        // The worker is held inside its first serve until the test lets it go.
        std::promise<void> entered;
        std::future<void> inFirstServe = entered.get_future();
        std::promise<void> released;
        const std::shared_future<void> going = released.get_future().share();
        std::vector<int> served; // the worker's until stop() has returned
        Worker worker(c.atStop, [&](int &value) {
            served.push_back(value);
            if (value == 1) {
                entered.set_value();
                going.wait();
            }
        });
        worker.start();
        worker.post(QStringLiteral("a"), 1);
        inFirstServe.wait();
        // While 1 is served: 3 replaces 2, and "b" waits behind "a".
        worker.post(QStringLiteral("a"), 2);
        worker.post(QStringLiteral("b"), 4);
        worker.post(QStringLiteral("a"), 3);
        std::thread stopper([&worker] { worker.stop(); });
        while (!worker.stopping())
            std::this_thread::yield();
        released.set_value();
        stopper.join();
        EXPECT_EQ(served, c.served);
    }
}
