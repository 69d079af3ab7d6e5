// The USB access layer on a scripted bus: which device a search picks, the
// setup packets of the printer's requests, the device-id length rules, and
// what claiming and closing leave behind.
#include "usb/UsbApi.h"
#include "support/FakeUsbLibrary.h"
#include "printer-sim/SimPrinter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The strings left at the fake's defaults match "norvel/Tessiro M3", so a case built on this
// helper changes just the one property it is about.
FakeUsbDevice printerAt(uint8_t address, std::string serial)
{
    FakeUsbDevice device;
    device.address = address;
    device.serial = std::move(serial);
    return device;
}

// One bus and one search on it. The devices are plugged in vector order, which matters for the
// case that takes the first of two alike.
struct MatchCase
{
    const char *name;
    std::vector<FakeUsbDevice> devices;
    const char *makeModel;
    const char *serial;
    int expectedAddress; // -1: nothing matches
};

TEST(UsbApiMatching, PicksTheDeviceByStringsAndSerial)
{
    FakeUsbDevice shouting = printerAt(5, "S1");
    shouting.product = "TESSIRO m3";
    // A reset string means the device has no such descriptor, which is not the same as an empty
    // one. The case searches with an empty manufacturer ("/Tessiro M3"), so code that treated a
    // missing string as "" would wrongly match.
    FakeUsbDevice anonymous = printerAt(6, "S1");
    anonymous.manufacturer.reset();
    // Searched with an empty model ("norvel/") for the same reason: a product string that failed
    // to read must not pass for an empty one.
    FakeUsbDevice mute = printerAt(7, "S1");
    mute.unreadableProduct = true;
    FakeUsbDevice other = printerAt(8, "S1");
    other.product = "Tessiro M7";
    // The empty serial passed here is dropped on the next line, leaving a device without any
    // serial. It may match when none is wanted, but not when "S1" is.
    FakeUsbDevice noSerial = printerAt(9, "");
    noSerial.serial.reset();

    const std::vector<MatchCase> cases {
        { "serial picks the second of two alike devices", { printerAt(2, "A"), printerAt(3, "B") },
            "norvel/Tessiro M3", "B", 3 },
        { "without a serial the first in the list", { printerAt(2, "A"), printerAt(3, "B") },
            "norvel/Tessiro M3", "", 2 },
        { "serial compared with case", { printerAt(2, "abc") }, "norvel/Tessiro M3", "ABC", -1 },
        { "right serial, other model", { other }, "norvel/Tessiro M3", "S1", -1 },
        { "product string in other case", { shouting }, "norvel/Tessiro M3", "S1", 5 },
        { "no manufacturer string never matches", { anonymous }, "/Tessiro M3", "", -1 },
        { "unreadable product string", { mute }, "norvel/", "", -1 },
        { "device without serial, none wanted", { noSerial }, "NORVEL/TESSIRO M3", "", 9 },
        { "device without serial, one wanted", { noSerial }, "norvel/Tessiro M3", "S1", -1 },
        { "empty bus", {}, "norvel/Tessiro M3", "", -1 },
    };
    for (const MatchCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsbLibrary bus;
        for (const FakeUsbDevice &device : c.devices)
            bus.plug(device);
        UsbApi api(bus);
        const int result = api.openByName(c.makeModel, c.serial);
        // Which error a failed search returns is left open; it only has to be non-zero. Handles
        // taken on rejected devices must be closed again.
        if (c.expectedAddress < 0) {
            EXPECT_NE(result, 0);
            EXPECT_EQ(bus.openHandles(), 0);
            continue;
        }
        ASSERT_EQ(result, 0);
        // Just the chosen device stays open. With devices 2 and 3 and serial "B", a handle left on
        // device 2 would make this 2.
        EXPECT_EQ(bus.openHandles(), 1);
        int address = 0, busNumber = 0;
        ASSERT_EQ(api.getDeviceAddress(&address, &busNumber), 0);
        EXPECT_EQ(address, c.expectedAddress);
        EXPECT_EQ(busNumber, 1);
        api.close();
        EXPECT_EQ(bus.openHandles(), 0);
    }
}

// A device is plugged in, so an empty bus cannot be the reason for the failure. The list's own
// error code has to come through unchanged instead of a general "not found".
TEST(UsbApiMatching, FailingDeviceListIsReturned)
{
    FakeUsbLibrary bus;
    bus.plug(FakeUsbDevice());
    bus.setListError(LIBUSB_ERROR_NO_MEM);
    UsbApi api(bus);
    EXPECT_EQ(api.openByName("norvel/Tessiro M3", ""), LIBUSB_ERROR_NO_MEM);
}

// Every request the printer understands, on both interfaces.
TEST(UsbApiRequests, SetupPacketsOnInterfacesZeroAndOne)
{
    // The index field is missing here because it depends on the claimed interface and is worked
    // out in the loop below.
    struct Expected
    {
        uint8_t requestType, request;
        uint16_t value;
        int length;
    };
    for (int number : { 0, 1 }) {
        SCOPED_TRACE(number);
        FakeUsbLibrary bus;
        bus.plug(FakeUsbDevice());
        UsbApi api(bus);
        ASSERT_EQ(api.openByName("norvel/Tessiro M3", ""), 0);
        ASSERT_EQ(api.claim(number), 0);
        // Drops whatever opening and claiming sent, so that the three requests below are the whole
        // record.
        bus.clearTransfers();
        char buffer[64] = "request";
        // The lengths 11, 12 and 64 differ so that each packet can be told from the others. Return
        // values are ignored, as only the setup packets count here.
        api.write(buffer, 11);
        api.read(buffer, 12);
        api.getDeviceId(buffer, sizeof buffer);
        const std::vector<Expected> expected {
            { 0x41, 0x4D, 0x3C2B, 11 },
            { 0xC1, 0x00, 0x0000, 12 },
            { 0xA1, 0x00, 0x0001, 64 },
        };
        const std::vector<FakeUsbTransfer> sent = bus.transfers();
        ASSERT_EQ(sent.size(), expected.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].requestType, expected[i].requestType) << i;
            EXPECT_EQ(sent[i].request, expected[i].request) << i;
            EXPECT_EQ(sent[i].value, expected[i].value) << i;
            // The interface number goes in the high byte of the index: interface 1 gives 0x0100,
            // interface 0 gives 0x0000, for vendor and class requests alike.
            EXPECT_EQ(sent[i].index, number == 1 ? 0x0100 : 0x0000) << i;
            EXPECT_EQ(sent[i].length, expected[i].length) << i;
            EXPECT_EQ(sent[i].timeoutMs, 5000u) << i;
        }
        api.close();
    }
}

TEST(UsbApiRequests, DeviceIdLengths)
{
    struct Case
    {
        const char *name;
        std::vector<uint8_t> reply;
        int bufferSize;
        int result;
        std::string text;
    };
    const std::string id = "MFG:NORVEL;MDL:Tessiro M3;";
    // Puts the two length bytes in front of the body as given, without checking them against its
    // size, so a case can announce a wrong length.
    auto withLength = [](uint8_t first, uint8_t second, const std::string &body) {
        std::vector<uint8_t> reply;
        reply.reserve(2 + body.size());
        reply.push_back(first);
        reply.push_back(second);
        reply.insert(reply.end(), body.begin(), body.end());
        return reply;
    };
    const uint8_t n = uint8_t(id.size());
    // Length bytes past 0x7F, which a char would turn negative on x86.
    const std::string id129 = id + std::string(129 - id.size(), 'x');
    // 385 is 0x0181, a length that needs both bytes. Read the other way round it would be 0x8101,
    // or 33025, far more than was sent.
    const std::string id385 = id + std::string(385 - id.size(), 'y');
    // The id has 26 characters. Bytes 26, 0 read big-endian give 6656, more than came, so the
    // little-endian 26 is used. A plausible big-endian length wins even when short: 0, 4 yields
    // "MFG:". If both orders are too large, the text is cut to what arrived or fits: a 12-byte
    // buffer takes 2 length bytes and 10 characters. Fewer than two bytes received is an error,
    // while a bare length is an empty id.
    const std::vector<Case> cases {
        { "big-endian", withLength(0, n, id), 1024, 0, id },
        { "big-endian, counting itself", withLength(0, uint8_t(n + 2), id), 1024, 0, id },
        { "little-endian", withLength(n, 0, id), 1024, 0, id },
        { "big-endian, shorter than sent", withLength(0, 4, id), 1024, 0, "MFG:" },
        { "big-endian, length byte 0x81", withLength(0, 0x81, id129), 1024, 0, id129 },
        { "little-endian, length byte 0x81", withLength(0x81, 0, id129), 1024, 0, id129 },
        { "big-endian, 0x01 0x81", withLength(0x01, 0x81, id385), 1024, 0, id385 },
        { "oversize both ways: cut to what came", withLength(0xFF, 0xFF, id), 1024, 0, id },
        { "oversize both ways: cut to the buffer", withLength(0xFF, 0xFF, id), 12, 0,
            id.substr(0, 10) },
        { "only a length", { 0, 40 }, 1024, 0, "" },
        { "one byte", { 0 }, 1024, -1, "" },
        { "nothing", {}, 1024, -1, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsbLibrary bus;
        FakeUsbDevice device;
        device.deviceIdReply = c.reply;
        bus.plug(device);
        UsbApi api(bus);
        ASSERT_EQ(api.openByName("norvel/Tessiro M3", ""), 0);
        // Filled with 'x' so that a missing terminator shows up instead of being hidden by zeros.
        // The failing cases expect "" too, so getDeviceId has to clear the buffer even when it
        // returns -1.
        std::vector<char> buffer(size_t(c.bufferSize), 'x');
        EXPECT_EQ(api.getDeviceId(buffer.data(), c.bufferSize), c.result);
        EXPECT_EQ(std::string(buffer.data()), c.text);
        api.close();
    }
}

TEST(UsbApiRequests, DeviceIdOfTheSimulatedPrinter)
{
    sim::SimPrinter printer;
    FakeUsbLibrary bus;
    FakeUsbDevice device;
    // The fake keeps a plain pointer, so the printer is declared before the bus and outlives it.
    device.printer = &printer;
    bus.plug(device);
    UsbApi api(bus);
    ASSERT_EQ(api.openByName("norvel/Tessiro M3", ""), 0);
    char buffer[1024];
    // No interface has been claimed at this point; an open device is enough to read the id.
    ASSERT_EQ(api.getDeviceId(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), printer.status().deviceId());
    api.close();
}

// The device is open and the length is not zero, so the null pointer is the only reason left for
// each -1.
TEST(UsbApiRequests, NullBuffersSendNothing)
{
    FakeUsbLibrary bus;
    bus.plug(FakeUsbDevice());
    UsbApi api(bus);
    ASSERT_EQ(api.openByName("norvel/Tessiro M3", ""), 0);
    EXPECT_EQ(api.write(nullptr, 4), -1);
    EXPECT_EQ(api.read(nullptr, 4), -1);
    EXPECT_EQ(api.getDeviceId(nullptr, 4), -1);
    EXPECT_TRUE(bus.transfers().empty());
    api.close();
}

// A read that times out clears the buffer's first byte and sets the link
// error; the next good read clears the error. Writes leave it alone.
TEST(UsbApiRequests, LastErrorFollowsReads)
{
    sim::SimPrinter printer;
    FakeUsbLibrary bus;
    FakeUsbDevice device;
    device.printer = &printer;
    bus.plug(device);
    UsbApi api(bus);
    ASSERT_EQ(api.openByName("norvel/Tessiro M3", ""), 0);
    ASSERT_EQ(api.claim(0), 0);

    // Holds text beforehand, so the cleared first byte can be seen after the failed read.
    char reply[12] = "stale";
    EXPECT_EQ(api.read(reply, sizeof reply), LIBUSB_ERROR_TIMEOUT); // nothing asked yet
    EXPECT_EQ(reply[0], '\0');
    EXPECT_EQ(api.getLastError(), 100);

    const char get[] = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x03, 0x00, 0x13, 0x01, 0x00 };
    EXPECT_EQ(api.write(get, sizeof get), int(sizeof get));
    // The write succeeded, yet the error of the earlier read is still there.
    EXPECT_EQ(api.getLastError(), 100);
    EXPECT_EQ(api.read(reply, sizeof reply), 12);
    EXPECT_EQ(api.getLastError(), 0);
    EXPECT_EQ(std::memcmp(reply, "\x4D\x3C\x2B\x1A", 4), 0);
    api.close();
}

TEST(UsbApiClaim, BulkEndpointsOfTheClaimedInterface)
{
    for (int number : { 0, 1 }) {
        SCOPED_TRACE(number);
        FakeUsbLibrary bus;
        FakeUsbDevice &device = bus.plug(FakeUsbDevice());
        // Three bytes are all the device has to give: the first bulk read returns them and the
        // second one times out.
        device.bulkToSend = { 'S', 'O', 'K' };
        UsbApi api(bus);
        ASSERT_EQ(api.openByName("norvel/Tessiro M3", ""), 0);
        ASSERT_EQ(api.claim(number), 0);
        // Claiming must have detached the kernel driver from this interface.
        EXPECT_EQ(device.kernelDriverBound.count(number), 0u);

        bus.clearTransfers();
        // The length 2 leaves out the literal's own terminator, so the device receives just 'S'
        // and 0x01.
        EXPECT_EQ(api.write_bulk("S\x01", 2), 2);
        char in[8] = {};
        EXPECT_EQ(api.read_bulk(in, sizeof in), 3);
        EXPECT_EQ(api.getLastError(), 0);
        const std::vector<FakeUsbTransfer> sent = bus.transfers();
        ASSERT_EQ(sent.size(), 2u);
        // The endpoints follow from the claimed interface: 0x01 and 0x81 on interface 0, 0x03 and
        // 0x83 on interface 1. Bit 0x80 marks the direction towards the host.
        EXPECT_EQ(sent[0].endpoint, 0x01 + 2 * number);
        EXPECT_EQ(sent[0].timeoutMs, 5000u);
        EXPECT_EQ(sent[1].endpoint, 0x81 + 2 * number);
        // A bulk read is allowed six times as long as a write.
        EXPECT_EQ(sent[1].timeoutMs, 30000u);
        EXPECT_EQ(device.bulkReceived, (std::vector<uint8_t> { 'S', 0x01 }));

        EXPECT_EQ(api.read_bulk(in, sizeof in), LIBUSB_ERROR_TIMEOUT);
        EXPECT_EQ(api.getLastError(), 100);

        // Nothing releases the interface beforehand, so close alone has to release it, give it
        // back to the kernel driver and drop the handle.
        api.close();
        EXPECT_EQ(bus.claimedInterfaces(), 0);
        EXPECT_EQ(device.kernelDriverBound.count(number), 1u); // given back to the kernel
        EXPECT_EQ(bus.openHandles(), 0);
    }
}

TEST(UsbApiClaim, RefusedClaims)
{
    struct Case
    {
        const char *name;
        int activeConfiguration;
        int interfaceNumber;
        int claimError;
        int result;
    };
    // A device without an active configuration and an interface it does not have both give 1, a
    // negative number gives -1, and an error from the claim itself is passed on as it is.
    const std::vector<Case> cases {
        { "unconfigured device", 0, 0, 0, 1 },
        { "no such interface", 1, 2, 0, 1 },
        { "negative interface", 1, -1, 0, -1 },
        { "claim refused", 1, 0, LIBUSB_ERROR_ACCESS, LIBUSB_ERROR_ACCESS },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsbLibrary bus;
        FakeUsbDevice device;
        device.activeConfiguration = c.activeConfiguration;
        device.claimError = c.claimError;
        bus.plug(device);
        UsbApi api(bus);
        ASSERT_EQ(api.openByName("norvel/Tessiro M3", ""), 0);
        EXPECT_EQ(api.claim(c.interfaceNumber), c.result);
        // A refused claim must not count as held, and the close that follows still has to drop the
        // open handle.
        EXPECT_EQ(bus.claimedInterfaces(), 0);
        api.close();
        EXPECT_EQ(bus.openHandles(), 0);
    }
}

} // namespace
