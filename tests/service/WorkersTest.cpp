// The status workers: a USB group read through the USB transport on a
// scripted bus, with the scan component and the print queue as the other
// parties; the network worker with nothing to ask; and the posts that wait
// for a busy worker, and the thread that serves them.
#include "LatestPost.h"
#include "LatestPostWorker.h"
#include "SingelStatusThread.h"
#include "StatusObject.h"
#include "device/usb/UsbHolder.h"
#include "files/UIConfig.h"
#include "printer-sim/SimPrinter.h"
#include "store/StatusManager.h"
#include "support/FakeUsbDeviceManager.h"
#include "support/FakeUsbLibrary.h"
#include "usb/UsbIO.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *const deskUri = "usb://NORVEL/Tessiro%20M3?serial=QZSIM0000001";
const char *const labUri = "usb://NORVEL/Tessiro%20M3?serial=QZSIM0000002";
// A network queue without a host: its read asks nobody and stores it as
// unreachable.
const char *const hallUri = "socket://";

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

// Whether the worker got there in a time no loaded machine needs.
bool reached(std::future<void> &event)
{
    return event.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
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

TEST(StatusWorker, BusyWorkerReadsTheNewestGroupOfEachDeviceInTheOrderTheyBeganToWait)
{
    ::unlink(UIConfig::status_file);
    // The worker is held inside its first read until the test lets it go.
    std::promise<void> entered;
    std::future<void> inFirstRead = entered.get_future();
    std::promise<void> released;
    const std::shared_future<void> going = released.get_future().share();
    std::promise<void> labRead;
    std::future<void> lastRead = labRead.get_future();
    // The worker's until stop() has returned.
    std::vector<std::string> read;
    bool hallStoredBeforeLab = false;

    SingelStatusThread worker;
    worker.statusObject().setTransportFactory([&](Printer_struct *first) -> DeviceIO * {
        read.emplace_back(first->name);
        if (read.size() == 1) {
            entered.set_value();
            going.wait();
        }
        if (std::strcmp(first->name, "Lab") == 0) {
            PrinterInfo_struct info {};
            hallStoredBeforeLab = stored("Hall", &info);
            labRead.set_value();
        }
        return nullptr; // no transport: the group is stored as unreachable
    });
    worker.start();
    worker.postStatus({ printer("Desk-1", deskUri) });
    const bool firstReadBegan = reached(inFirstRead);
    // While Desk-1 is read: Desk-3 replaces Desk-2 in its place, ahead of the
    // network groups and of the other device.
    worker.postStatus({ printer("Desk-2", deskUri) });
    worker.postNetStatus({ { printer("Hall", hallUri) } });
    worker.postStatus({ printer("Desk-3", deskUri) });
    worker.postStatus({ printer("Lab", labUri) });
    released.set_value();
    ASSERT_TRUE(firstReadBegan);
    ASSERT_TRUE(reached(lastRead));
    worker.stop();

    EXPECT_EQ(read, (std::vector<std::string> { "Desk-1", "Desk-3", "Lab" }));
    EXPECT_TRUE(hallStoredBeforeLab);
    EXPECT_EQ(worker.replacedPosts(), 1);
}

TEST(StatusWorker, StopDropsWhatStillWaits)
{
    // Its groups are gone or the service ends: nothing that waits is read.
    // A worker that never ran shows what a stop leaves of the waiting posts.
    ::unlink(UIConfig::status_file);
    int reads = 0;
    {
        SingelStatusThread worker;
        worker.statusObject().setTransportFactory([&reads](Printer_struct *) -> DeviceIO * {
            ++reads;
            return nullptr;
        });
        worker.postStatus({ printer("Desk", deskUri) });
        worker.postNetStatus({ { printer("Hall", hallUri) } });
        worker.stop();
    }
    EXPECT_EQ(reads, 0);
    PrinterInfo_struct info {};
    EXPECT_FALSE(stored("Hall", &info));
}
