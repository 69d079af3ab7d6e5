// The vendor command channel against scripted transports: the bytes it puts
// on the wire, how it reads replies, its pauses and its refusals.
#include "vendor/LShell.h"
#include "EngineUsbIO.h"
#include "ScriptedDeviceIO.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

constexpr int usb = DeviceKindUsb;
constexpr int net = DeviceKindNetwork;

Printer_struct printerAt(const char *uri)
{
    Printer_struct printer {};
    strncpy(printer.deviceUri, uri, sizeof printer.deviceUri - 1);
    return printer;
}

// One channel opened on a scripted transport, its pauses recorded.
struct Channel
{
    explicit Channel(int kind)
        : device(kind)
        , devices(&device)
        , shell(&devices, [this](int ms) { pauses.push_back(ms); })
    {
        Printer_struct printer
            = printerAt(kind == usb ? "usb://NORVEL/Tessiro%20M3" : "socket://127.0.0.5");
        EXPECT_EQ(shell.open(&printer), 0);
        device.reads = 0; // the USB clear-input read does not count
    }
    ScriptedDeviceIO device;
    SingleDeviceManager devices;
    std::vector<int> pauses;
    LShell shell;
};

} // namespace

TEST(LShellOpen, PortAndClearInputByKind)
{
    Channel network(net);
    EXPECT_EQ(network.device.openMode, 9100);
    Channel viaUsb(usb);
    EXPECT_EQ(viaUsb.device.openMode, -1);

    // The USB printer is drained once after the open; the network is not.
    ScriptedDeviceIO device(usb);
    SingleDeviceManager devices(&device);
    LShell shell(&devices);
    Printer_struct printer = printerAt("usb://x");
    ASSERT_EQ(shell.open(&printer), 0);
    EXPECT_EQ(device.reads, 1);
    device.openResult = 256; // held by another process: passed through
    EXPECT_EQ(shell.open(&printer), 256);
    EXPECT_EQ(shell.open(nullptr), -1);
}

TEST(LShellWire, GoldenRequests)
{
    struct Case
    {
        const char *what;
        int commandClass, subCommand, length;
        std::string reply;
        const char *request;
        int result;
    } cases[] = {
        { "toner reset 0x107/25", 0x107, 25, 1, setReply(0x107, 0),
            "4D 3C 2B 1A 07 01 04 00 13 01 19 00", 0 },
        { "sleep time get 0x107/0", 0x107, 0, 1, getReply(0x107, 0, "\x2A"),
            "4D 3C 2B 1A 07 01 03 00 13 01 00", 0 },
        { "factory reset, no payload", 0x107, 44, 0, setReply(0x107, 0),
            "4D 3C 2B 1A 07 01 03 00 13 01 2C", 0 },
        { "set answered 200", 0x107, 26, 1, setReply(0x107, 200),
            "4D 3C 2B 1A 07 01 04 00 13 01 1A 00", 200 },
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        Channel channel(usb);
        channel.device.replies.push_back(c.reply);
        char buffer[1] = {};
        EXPECT_EQ(channel.shell.command(c.commandClass, c.subCommand, buffer, c.length), c.result);
        ASSERT_EQ(channel.device.writes.size(), 1u);
        EXPECT_EQ(hex(channel.device.writes[0]), c.request);
        if (c.commandClass == 0x107 && c.subCommand == 0) {
            EXPECT_EQ(buffer[0], '\x2A');
        }
    }

    // 0x106/255 takes the sizes of 0x106/1 and goes out as sub-command 1;
    // a null buffer sends an all-zero area.
    Channel channel(net);
    channel.device.replies.push_back(setReply(0x106, 0));
    EXPECT_EQ(channel.shell.command(0x106, 255, nullptr, 0), 0);
    const std::string &sent = channel.device.writes.at(0);
    EXPECT_EQ(hex(sent.substr(0, 11)), "4D 3C 2B 1A 06 01 B7 00 13 01 01");
    EXPECT_EQ(sent.substr(11), std::string(180, '\0'));
}

TEST(LShellWire, CopyStartCarriesTwelveBytesInA128ByteArea)
{
    Channel channel(net);
    channel.device.replies.push_back(setReply(0x109, 0));
    char block[12];
    ASSERT_EQ(channel.shell.copy_get_defaultPara(block), 0);
    EXPECT_EQ(channel.shell.copy_set(block), 0);
    const std::string &sent = channel.device.writes.at(0);
    ASSERT_EQ(sent.size(), 139u);
    EXPECT_EQ(hex(sent.substr(0, 23)),
        "4D 3C 2B 1A 09 01 83 00 13 01 01 03 01 00 00 01 00 00 00 64 00 00 00");
    EXPECT_EQ(sent.substr(23), std::string(116, '\0'));
}

TEST(LShellWire, AddressesGoOutInNetworkOrderAndARetrySendsTheSameBytes)
{
    Channel channel(net);
    channel.device.replies = { setReply(0x105, 0), setReply(0x105, 0) };
    // 192.168.1.20 as the callers store it: a number, least significant byte first.
    char block[19] = {};
    block[1] = 1;
    const unsigned char address[] = { 0x14, 0x01, 0xA8, 0xC0 };
    memcpy(block + 2, address, 4);
    const std::string before(block, sizeof block);
    EXPECT_EQ(channel.shell.ipv4_set(block), 0);
    EXPECT_EQ(channel.shell.ipv4_set(block), 0);
    EXPECT_EQ(std::string(block, sizeof block), before);
    ASSERT_EQ(channel.device.writes.size(), 2u);
    EXPECT_EQ(channel.device.writes[0], channel.device.writes[1]);
    EXPECT_EQ(hex(channel.device.writes[0].substr(11, 6)), "00 01 C0 A8 01 14");
    EXPECT_EQ(channel.shell.ipv4_set(nullptr), -1);
}

TEST(LShellRefusals, NothingReachesThePrinter)
{
    struct Case
    {
        const char *what;
        int commandClass, subCommand, length;
        bool opened;
        int result;
    } cases[] = {
        { "before any open", 0x107, 0, 1, false, -3 },
        { "password read is not in the table", 0x107, 7, 32, true, -6 },
        { "password check is not in the table", 0x107, 8, 32, true, -6 },
        { "class 0x108", 0x108, 0, 1, true, -6 },
        { "class 0x109 sub-command 2", 0x109, 2, 0, true, -6 },
        { "class 0x109 sub-command 255", 0x109, 255, 0, true, -6 },
        { "negative length", 0x107, 1, -1, true, -1 },
        { "length past the set's area", 0x107, 1, 2, true, -1 },
        { "length past the get's data area", 0x107, 0, 2, true, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDeviceIO device(net);
        SingleDeviceManager devices(&device);
        LShell shell(&devices, [](int) {});
        Printer_struct printer = printerAt("socket://127.0.0.5");
        if (c.opened) {
            ASSERT_EQ(shell.open(&printer), 0);
        }
        char buffer[64] = {};
        EXPECT_EQ(shell.command(c.commandClass, c.subCommand, buffer, c.length), c.result);
        EXPECT_TRUE(device.writes.empty());
        EXPECT_EQ(device.reads, 0);
    }
    LShell unopened(nullptr);
    EXPECT_EQ(unopened.close(), -1);
    EXPECT_EQ(unopened.clear_input(nullptr), -1);
}

TEST(LShellTransfer, UsbPausesAndRereads)
{
    // 2 s after every USB write, 250 ms after each rejected read, 20 reads.
    Channel channel(usb);
    EXPECT_EQ(channel.shell.toner_reset(), -1);
    EXPECT_EQ(channel.device.reads, 20);
    std::vector<int> expected { 2000 };
    expected.insert(expected.end(), 20, 250);
    EXPECT_EQ(channel.pauses, expected);

    // A failed USB write still waits and still reads.
    Channel failedWrite(usb);
    failedWrite.device.writeResult = 0;
    failedWrite.device.replies.push_back(setReply(0x107, 0));
    EXPECT_EQ(failedWrite.shell.toner_reset(), 0);
    EXPECT_EQ(failedWrite.pauses, (std::vector<int> { 300, 2000 }));
}

TEST(LShellTransfer, NetworkShortWriteFailsAtOnce)
{
    Channel channel(net);
    channel.device.writeResult = 5;
    channel.device.replies.push_back(setReply(0x107, 0));
    EXPECT_EQ(channel.shell.toner_reset(), -1);
    EXPECT_EQ(channel.device.reads, 0);
    EXPECT_TRUE(channel.pauses.empty());
}

TEST(LShellTransfer, SilentNetworkPrinterCostsOneReadWait)
{
    // The transport reports 101 after a read wait passed in silence (or the
    // printer closed): the channel gives up instead of waiting 19 more times.
    Channel channel(net);
    EXPECT_EQ(channel.shell.toner_reset(), -1);
    EXPECT_EQ(channel.device.reads, 1);
    EXPECT_TRUE(channel.pauses.empty());

    // A reply that arrived whole but with a foreign magic is read past.
    Channel wrongMagic(net);
    std::string bad = setReply(0x107, 0);
    bad[0] = 0;
    wrongMagic.device.replies = { bad, bad, setReply(0x107, 0) };
    EXPECT_EQ(wrongMagic.shell.toner_reset(), 0);
    EXPECT_EQ(wrongMagic.device.reads, 3);
}

// After a failed exchange the printer may still send its answer; the next
// exchange starts afresh: on a new connection on the network, after one
// draining read on USB.
TEST(LShellTransfer, NextExchangeAfterAFailureStartsAfresh)
{
    Channel network(net);
    EXPECT_EQ(network.shell.toner_reset(), -1);
    const int opens = network.device.opens;
    network.device.replies.push_back(setReply(0x107, 0));
    EXPECT_EQ(network.shell.toner_reset(), 0);
    EXPECT_EQ(network.device.closes, 1);
    EXPECT_EQ(network.device.opens, opens + 1);
    EXPECT_EQ(network.device.openMode, 9100);
    EXPECT_EQ(network.shell.toner_reset(), -1);
    network.device.openResult = -1; // the printer has gone: nothing is sent
    const size_t writes = network.device.writes.size();
    EXPECT_EQ(network.shell.toner_reset(), -1);
    EXPECT_EQ(network.device.writes.size(), writes);

    Channel usbPrinter(usb);
    usbPrinter.device.replies = { setReply(0x107, 0) };
    EXPECT_EQ(usbPrinter.shell.toner_reset(), 0);
    EXPECT_EQ(usbPrinter.shell.toner_reset(), -1);
    // The late answer to the failed set, then the answer to the next one.
    usbPrinter.device.replies = { setReply(0x107, 0), setReply(0x107, 7) };
    usbPrinter.device.reads = 0;
    EXPECT_EQ(usbPrinter.shell.toner_reset(), 7);
    EXPECT_EQ(usbPrinter.device.reads, 2);
}

TEST(LShellTransfer, GetFailureLeavesTheBufferAlone)
{
    Channel channel(net);
    char byte = 0x55;
    EXPECT_EQ(channel.shell.savetime_get(&byte), -1);
    EXPECT_EQ(byte, 0x55);
}

// The simulated printer's engine behind a USB transport: it replies with a
// wrong magic as often as scripted.
TEST(LShellSimulatedUsb, WrongMagicNineteenTimesThenRightSucceedsTwentyFails)
{
    struct Case
    {
        int wrongReplies;
        int result;
    } cases[] = { { 19, 0 }, { 20, -1 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wrongReplies);
        sim::SimPrinter printer;
        printer.faults().setWrongMagic(0x107, 25, c.wrongReplies);
        EngineUsbIO device(printer);
        SingleDeviceManager devices(&device);
        std::vector<int> pauses;
        LShell shell(&devices, [&](int ms) { pauses.push_back(ms); });
        Printer_struct printer_ = printerAt("usb://NORVEL/Tessiro%20M3");
        ASSERT_EQ(shell.open(&printer_), 0);
        EXPECT_EQ(shell.toner_reset(), c.result);
        EXPECT_EQ(printer.journal().entries().size(), 20u);
        EXPECT_EQ(pauses.size(), size_t(1 + 19 + (c.result ? 1 : 0)));
    }
}

// The one USB exchange that really waits: the printer's 2 s after a write.
TEST(LShellSimulatedUsb, RealPauseAfterTheWrite)
{
    sim::SimPrinter printer;
    EngineUsbIO device(printer);
    SingleDeviceManager devices(&device);
    LShell shell(&devices);
    Printer_struct printer_ = printerAt("usb://NORVEL/Tessiro%20M3");
    ASSERT_EQ(shell.open(&printer_), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(shell.drum_reset(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}
