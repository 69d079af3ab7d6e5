// The USB transport and its arbitration on a scripted bus, with the shared
// files in the test's own /tmp and the other parties played by threads of
// this test and by qnzel-scan-holder.
#include "usb/UsbIO.h"
#include "DeviceStatus.h"
#include "support/FakeUsbDeviceManager.h"
#include "support/FakeUsbLibrary.h"
#include "files/IniStateFile.h"
#include "printer-sim/SimPrinter.h"
#include "files/UIConfig.h"
#include "UsbHolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *const m3Uri = "usb://NORVEL/Tessiro%20M3?serial=QZSIM0000001";
const char *const secondUri = "usb://NORVEL/Tessiro%20M3?serial=QZSIM0000002";

bool exists(const char *path)
{
    return ::access(path, F_OK) == 0;
}

QByteArray infoFileContent()
{
    QFile file(QString::fromLatin1(UIConfig::lock_vopscan_info_file));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString infoUri()
{
    return IniStateFile(UIConfig::lock_vopscan_info_file).value(QStringLiteral("Device_Uri"));
}

bool queuePrinting(const char *)
{
    return true;
}

// Polls until `done` holds; false after 30 s, far past what any machine needs.
bool waitUntil(const std::function<bool()> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The shared files of /tmp as the kernel saw them change, in order: each
// event is "written " or "removed " and the file's name.
class TmpChanges
{
public:
    TmpChanges()
        : fd(::inotify_init1(IN_NONBLOCK))
    {
        if (fd >= 0)
            ::inotify_add_watch(fd, "/tmp", IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
    }
    ~TmpChanges()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool watching() const { return fd >= 0; }

    std::vector<std::string> events()
    {
        std::vector<std::string> seen;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return seen;
            for (char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->len > 0)
                    seen.push_back(std::string(event->mask & IN_DELETE ? "removed " : "written ")
                        + event->name);
                p += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int fd;
};

// Where `event` last comes in `events`; -1 when not at all.
int lastIndexOf(const std::vector<std::string> &events, const std::string &event)
{
    for (int i = int(events.size()) - 1; i >= 0; --i) {
        if (events[size_t(i)] == event)
            return i;
    }
    return -1;
}

class UsbTransport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeUsbDevice device;
        device.address = 5;
        device.printer = &printer;
        first = &bus.plug(device);
        gbBusytatus = false;
        gbprintTestPageStatus = false;
        gbOpenDevice = true;
    }

    // `waiting` hears when an open of the transport starts to wait for
    // another user of the printer.
    std::unique_ptr<UsbIO> transport(
        const char *uri = m3Uri, int lockWaitMs = 5000, std::function<void()> waiting = {})
    {
        UsbIO::Arbitration arbitration = FakeUsbDeviceManager::arbitration(lockWaitMs);
        arbitration.waiting = std::move(waiting);
        auto usb = std::make_unique<UsbIO>(bus, arbitration);
        EXPECT_EQ(usb->resolve(uri), 0);
        return usb;
    }

    // What every close and every failed open must leave.
    void expectNothingHeld(bool scanLockOurs = true)
    {
        EXPECT_FALSE(exists(UIConfig::lock_stm_file));
        if (scanLockOurs) {
            EXPECT_FALSE(exists(UIConfig::lock_scan_file));
        }
        EXPECT_TRUE(infoFileContent().isEmpty()) << infoFileContent().constData();
        EXPECT_EQ(bus.openHandles(), 0);
        EXPECT_EQ(bus.claimedInterfaces(), 0);
        EXPECT_EQ(bus.initDepth(), 0);
    }

    sim::SimPrinter printer;
    FakeUsbLibrary bus;
    FakeUsbDevice *first = nullptr;
};

TEST(UsbTransportResolve, UriForms)
{
    struct Case
    {
        const char *uri;
        int result;
    };
    const Case cases[] = {
        { "usb://NORVEL/Tessiro%20M3?serial=QZSIM0000001", 0 },
        { "usb://NORVEL/Tessiro%20M3", 0 },
        { "usb://?serial=QZSIM0000001", 0 },
        { "usb://", -1 },
        { nullptr, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uri ? c.uri : "(null)");
        FakeUsbLibrary bus;
        UsbIO usb(bus);
        EXPECT_EQ(usb.resolve(c.uri), c.result);
    }
}

TEST_F(UsbTransport, CommandUseNamesThePrinterUntilClose)
{
    auto usb = transport();
    ASSERT_EQ(usb->open(0), 0);
    EXPECT_EQ(infoUri(), QString::fromLatin1(m3Uri));
    EXPECT_TRUE(exists(UIConfig::lock_stm_file));
    EXPECT_TRUE(exists(UIConfig::lock_scan_file)); // free, so ours while open
    EXPECT_EQ(bus.claimedInterfaces(), 1);
    EXPECT_EQ(usb->close(), 0);
    expectNothingHeld();
    EXPECT_EQ(usb->close(), 0); // a second close is harmless
}

// While the USB lock is ours no other command user can have named its
// printer in the info file, so only then may we empty it: emptied after the
// release, it could wipe the next user's entry, and a status read of that
// printer would wait for the lock instead of backing off at once.
TEST_F(UsbTransport, InfoFileEmptiedBeforeTheUsbLockGoes)
{
    struct Case
    {
        const char *what;
        int claimError; // of the open in command use
    };
    const Case cases[] = {
        { "close after command use", 0 },
        { "an open in command use that cannot claim the printer", LIBUSB_ERROR_ACCESS },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        first->claimError = c.claimError;
        auto usb = transport();
        TmpChanges changes;
        if (!changes.watching())
            GTEST_SKIP() << "no file change events here";
        EXPECT_EQ(usb->open(0), c.claimError);
        usb->close();
        const std::vector<std::string> events = changes.events();
        const int emptied = lastIndexOf(events, "written .scanner_info");
        const int released = lastIndexOf(events, "removed .stm_lock");
        ASSERT_GE(emptied, 0);
        ASSERT_GE(released, 0);
        EXPECT_LT(emptied, released);
        expectNothingHeld();
    }
}

TEST_F(UsbTransport, SecondOpenOnTheSameThreadIsRefused)
{
    auto usb = transport();
    ASSERT_EQ(usb->open(0), 0);
    EXPECT_EQ(usb->open(0), -1);
    EXPECT_EQ(usb->open(-1), -1);
    EXPECT_EQ(usb->getDeviceId(nullptr, 0), -1); // opens itself: refused the same way
    // The first open is untouched.
    EXPECT_EQ(infoUri(), QString::fromLatin1(m3Uri));
    EXPECT_TRUE(exists(UIConfig::lock_stm_file));
    char id[1024];
    EXPECT_EQ(usb->getDeviceId_without_open(id, sizeof id), 0);
    EXPECT_EQ(usb->close(), 0);
    expectNothingHeld();
}

TEST_F(UsbTransport, ClosedOnAnotherThread)
{
    auto usb = transport();
    ASSERT_EQ(usb->open(0), 0);
    std::thread([&usb] { EXPECT_EQ(usb->close(), 0); }).join();
    expectNothingHeld();
    ASSERT_EQ(usb->open(0), 0);
    usb->close();
}

TEST_F(UsbTransport, ThreadsSharingOneTransportTakeTurns)
{
    std::atomic<bool> secondWaits { false };
    std::atomic<bool> secondBack { false };
    auto usb = transport(m3Uri, 5000, [&] { secondWaits = true; });
    std::promise<int> opened;
    std::atomic<bool> closing { false };
    std::thread user([&] {
        opened.set_value(usb->open(0));
        // Holds the printer until the second open waits for it, or came
        // back without waiting.
        waitUntil([&] { return secondWaits || secondBack; });
        closing = true;
        usb->close();
    });
    ASSERT_EQ(opened.get_future().get(), 0);
    EXPECT_EQ(usb->open(1), 0);
    secondBack = true;
    EXPECT_TRUE(closing) << "the second open did not wait for the first user's close";
    user.join();
    EXPECT_EQ(infoUri(), QString::fromLatin1(m3Uri));
    usb->close();
    expectNothingHeld();
}

TEST_F(UsbTransport, StatusReadOfThePrinterInCommandUseAnswersAtOnce)
{
    auto command = transport();
    auto poll = transport(m3Uri, 5000);
    ASSERT_EQ(command->open(0), 0);
    QElapsedTimer timer;
    timer.start();
    char id[1024];
    EXPECT_EQ(poll->getDeviceId(id, sizeof id), 106);
    EXPECT_FALSE(poll->isConnected());
    EXPECT_LT(timer.elapsed(), 1000);
    command->close();

    ASSERT_EQ(poll->getDeviceId(id, sizeof id), 0);
    EXPECT_EQ(std::string(id), printer.status().deviceId());
    expectNothingHeld();
}

// A command user that died with the printer open leaves its info file; with
// nobody holding the USB lock it names nothing.
TEST_F(UsbTransport, InfoFileLeftByACrashedProgramIsNotTrusted)
{
    ASSERT_TRUE(IniStateFile(UIConfig::lock_vopscan_info_file)
                    .write({ { QStringLiteral("Device_Uri"), QString::fromLatin1(m3Uri) } }));
    auto poll = transport();
    char id[1024];
    EXPECT_EQ(poll->getDeviceId(id, sizeof id), 0);
    expectNothingHeld();
}

TEST_F(UsbTransport, StatusReadOfAnotherPrinterWaitsForTheCommandUser)
{
    sim::SimPrinter secondPrinter;
    FakeUsbDevice device;
    device.address = 6;
    device.serial = "QZSIM0000002";
    device.printer = &secondPrinter;
    bus.plug(device);

    std::atomic<bool> readWaits { false };
    std::atomic<bool> readBack { false };
    auto command = transport();
    auto poll = transport(secondUri, 5000, [&] { readWaits = true; });
    std::promise<int> opened;
    std::atomic<bool> closing { false };
    std::thread user([&] {
        opened.set_value(command->open(0));
        // Holds the bus until the status read waits for it, or came back
        // without waiting.
        waitUntil([&] { return readWaits || readBack; });
        closing = true;
        command->close();
    });
    ASSERT_EQ(opened.get_future().get(), 0);
    char id[1024];
    EXPECT_EQ(poll->getDeviceId(id, sizeof id), 0);
    readBack = true;
    EXPECT_TRUE(closing) << "the status read did not wait for the command user's close";
    user.join();
    expectNothingHeld();
}

TEST_F(UsbTransport, LockHeldByAnotherProgramBlocksTheOpenUntilItExits)
{
    UsbHolder holder({ QStringLiteral("stm"), QStringLiteral("500") });
    ASSERT_TRUE(holder.ready());
    auto usb = transport();
    ASSERT_EQ(usb->open(-1), 0);
    EXPECT_TRUE(holder.releasing()) << "the open did not wait for the other program";
    usb->close();
    expectNothingHeld();
}

TEST_F(UsbTransport, WaitForTheUsbLockIsBounded)
{
    UsbHolder holder({ QStringLiteral("stm"), QStringLiteral("0") });
    ASSERT_TRUE(holder.ready());
    auto usb = transport(m3Uri, 300);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(usb->open(0), 256);
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_TRUE(infoFileContent().isEmpty());
    EXPECT_EQ(bus.openHandles(), 0);
    holder.release();
    expectNothingHeld();
}

TEST_F(UsbTransport, FailedOpensLeaveNothingBehind)
{
    struct Case
    {
        const char *name;
        int mode;
        const char *uri;
        int openError;
        int claimError;
        bool printing;
        int result;
        unsigned char found; // what the status texts read as online (1) or offline (0)
    };
    const Case cases[] = {
        { "no such printer", 0, "usb://NORVEL/Tessiro%20M7", 0, 0, false, -1, 0 },
        { "printer cannot be opened", 0, m3Uri, LIBUSB_ERROR_ACCESS, 0, false, -1, 0 },
        { "interface cannot be claimed", 0, m3Uri, 0, LIBUSB_ERROR_BUSY, false, LIBUSB_ERROR_BUSY,
            1 },
        { "status use, interface cannot be claimed", -1, m3Uri, 0, LIBUSB_ERROR_IO, false,
            LIBUSB_ERROR_IO, 1 },
        { "queue printing: not looked for", 0, m3Uri, 0, 0, true, 1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        first->openError = c.openError;
        first->claimError = c.claimError;
        gbOpenDevice = true;
        gbprintTestPageStatus = false;
        UsbIO::Arbitration rules = FakeUsbDeviceManager::arbitration(5000);
        if (c.printing)
            rules.queueBusy = queuePrinting;
        UsbIO usb(bus, rules);
        ASSERT_EQ(usb.resolve(c.uri), 0);
        EXPECT_EQ(usb.open(c.mode), c.result);
        EXPECT_EQ(gbOpenDevice, c.openError == 0 && std::strcmp(c.uri, m3Uri) == 0);
        EXPECT_EQ(gbprintTestPageStatus, c.printing);
        EXPECT_EQ(usb.foundFlag(), c.found);
        expectNothingHeld();
    }
}

// The printer was there at one open and is gone at the next: the flag
// follows, so the status texts show it offline.
TEST_F(UsbTransport, FoundFlagFollowsEachOpen)
{
    auto usb = transport();
    ASSERT_EQ(usb->open(-1), 0);
    EXPECT_EQ(usb->foundFlag(), 1);
    usb->close();
    first->openError = LIBUSB_ERROR_NO_DEVICE;
    EXPECT_NE(usb->open(-1), 0);
    EXPECT_EQ(usb->foundFlag(), 0);
    first->openError = 0;
    ASSERT_EQ(usb->open(-1), 0);
    EXPECT_EQ(usb->foundFlag(), 1);
    usb->close();
}

TEST_F(UsbTransport, ScanComponentUsingThisPrinter)
{
    UsbHolder scanner({ QStringLiteral("scan"), QStringLiteral("1"), QStringLiteral("5"),
        QString::fromLatin1(m3Uri) });
    ASSERT_TRUE(scanner.ready());
    for (int mode : { 0, -1 }) {
        SCOPED_TRACE(mode);
        gbBusytatus = false;
        auto usb = transport();
        EXPECT_EQ(usb->open(mode), 106);
        EXPECT_TRUE(gbBusytatus);
        expectNothingHeld(false);
    }
    QString used;
    EXPECT_TRUE(transport()->getScanUsedUri(&used));
    EXPECT_EQ(used, QString::fromLatin1(m3Uri));
    scanner.release();
    EXPECT_FALSE(transport()->getScanUsedUri(&used));
}

TEST_F(UsbTransport, ScanComponentUsingAnotherDeviceOrNamingNone)
{
    const QStringList named[] = {
        { QStringLiteral("1"), QStringLiteral("6") }, // another device
        { QStringLiteral("0"), QStringLiteral("5") }, // no bus number
        { QStringLiteral("1"), QStringLiteral("0") }, // no address
    };
    for (const QStringList &numbers : named) {
        SCOPED_TRACE(numbers.join(QLatin1Char('/')).toStdString());
        UsbHolder scanner(
            { QStringLiteral("scan"), numbers[0], numbers[1], QString::fromLatin1(secondUri) });
        ASSERT_TRUE(scanner.ready());
        auto usb = transport();
        ASSERT_EQ(usb->open(0), 0);
        EXPECT_FALSE(gbBusytatus);
        usb->close();
        expectNothingHeld(false);
    }
}

// Without a rule of its own the transport asks the CUPS scheduler, and one
// that cannot be asked counts as printing: hands off the device.
TEST_F(UsbTransport, SchedulerThatCannotBeAskedKeepsTheDeviceAlone)
{
    ::setenv("CUPS_SERVER", "/tmp/no-scheduler-here.sock", 1);
    UsbIO usb(bus);
    ASSERT_EQ(usb.resolve(m3Uri), 0);
    EXPECT_EQ(usb.open(0), UIConfig::usb_error_printing);
    EXPECT_TRUE(gbprintTestPageStatus);
    expectNothingHeld();
}

TEST_F(UsbTransport, DeviceAddressText)
{
    auto usb = transport();
    EXPECT_STREQ(usb->getDeviceAddress(), "USB005");
    expectNothingHeld();

    UsbIO::Arbitration rules = FakeUsbDeviceManager::arbitration(5000);
    rules.queueBusy = queuePrinting;
    UsbIO printing(bus, rules);
    printing.resolve(m3Uri);
    EXPECT_STREQ(printing.getDeviceAddress(), "");
}

TEST_F(UsbTransport, TransportDroppedWhileOpenReleasesEverything)
{
    auto usb = transport();
    ASSERT_EQ(usb->open(0), 0);
    usb.reset();
    expectNothingHeld();
}

// One vendor get and one set through a device source lending the UsbIO on
// the fake bus, opened the way the vendor channel opens it (status use).
TEST_F(UsbTransport, VendorGetAndSetOverFakeUsb)
{
    printer.vendorStore().setGetData(0x107, 0, { 7 });
    printer.faults().setResult(0x107, 25, 3);
    FakeUsbDeviceManager devices(bus);
    Printer_struct queue {};
    std::strcpy(queue.deviceUri, m3Uri);
    DeviceIO *io = devices.getDevice(&queue);
    ASSERT_EQ(io->getDeviceType(), DeviceKindUsb);
    ASSERT_EQ(io->open(&queue, -1), 0);

    const char get[] = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x03, 0x00, 0x13, 0x01, 0x00 };
    ASSERT_EQ(io->write(get, sizeof get), int(sizeof get));
    char reply[12] = {};
    ASSERT_EQ(io->read(reply, sizeof reply), 12);
    EXPECT_EQ(std::memcmp(reply, get, 6), 0);
    EXPECT_EQ(reply[11], 7);

    const char set[] = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x04, 0x00, 0x13, 0x01, 0x19, 0x00 };
    ASSERT_EQ(io->write(set, sizeof set), int(sizeof set));
    char result[11] = {};
    ASSERT_EQ(io->read(result, sizeof result), 11);
    EXPECT_EQ(result[10], 3);
    EXPECT_EQ(printer.vendorStore().lastSetPayload(0x107, 25), sim::Bytes { 0 });
    EXPECT_EQ(io->getDeviceLinkStatus(), 0);

    EXPECT_EQ(io->close(), 0);
    EXPECT_EQ(io->write(get, sizeof get), -1); // closed
    expectNothingHeld();
}

} // namespace
