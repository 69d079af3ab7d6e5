// The real libusb path against a USB printer emulated with umockdev (run
// under umockdev-wrapper): the printer is found and opened by its string
// descriptors, its interface claimed, and its device id read through the
// printer-class request. The emulation answers the usbfs ioctls libusb
// makes; control transfers arrive as URBs whose buffer is the 8-byte setup
// packet followed by the data.
#include "printer-sim/StatusModel.h"
#include "usb/UsbApi.h"

#include <gtest/gtest.h>

#include <umockdev.h>

#include <sys/ioctl.h>

#include <linux/usbdevice_fs.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Has to agree with the N:, BUSNUM and DEVNUM entries of the record in SetUp. The test expects bus
// 1 and address 2 from it.
const char *const devnode = "/dev/bus/usb/001/002";

// Two digits for each byte, with a leading zero (7 becomes "07"), as the record's binary
// descriptors attribute needs. The third char of the pair is the terminator.
std::string hex(const std::vector<uint8_t> &bytes)
{
    std::string text;
    char pair[3];
    for (uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// Device, configuration, one printer interface with a bulk OUT and a bulk
// IN endpoint.
std::vector<uint8_t> descriptors()
{
    // Multi-byte fields are little-endian. The configuration's total length, 0x20, 0x00, is 32
    // bytes: 9 + 9 + 7 + 7 for the configuration, the interface and the two endpoints. It must
    // change along with any descriptor added after it. String indexes 1, 2 and 3 are the ones
    // answer() serves.
    return {
        0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0x34, 0x12, 0x78, 0x56, 0x00, 0x01, 0x01,
        0x02, 0x03, 0x01, // device: strings 1, 2, 3; one configuration
        0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0xC0, 0x01, // configuration 1
        0x09, 0x04, 0x00, 0x00, 0x02, 0x07, 0x01, 0x02, 0x00, // interface 0, printer class
        0x07, 0x05, 0x01, 0x02, 0x00, 0x02, 0x00, // bulk OUT 0x01
        0x07, 0x05, 0x81, 0x02, 0x00, 0x02, 0x00, // bulk IN 0x81
    };
}

// Works for ASCII text, since each character becomes a UTF-16 unit with a zero high byte. "NORVEL"
// gives 2 + 12 = 14 bytes. The length is a single byte, so 126 characters are the limit.
std::vector<uint8_t> stringDescriptor(const std::string &text)
{
    std::vector<uint8_t> descriptor { uint8_t(2 + 2 * text.size()), 0x03 };
    for (char c : text) {
        descriptor.push_back(uint8_t(c));
        descriptor.push_back(0);
    }
    return descriptor;
}

// The printer behind the device node.
struct EmulatedPrinter
{
    sim::StatusModel status;
    // Filled by submit() and emptied by reap() in the same order. TearDown drops what is left.
    std::deque<UMockdevIoctlData *> finished; // URBs waiting to be reaped
    // Numbers of ioctls that handleIoctl had no answer for; the test reports each one as a failure
    // at its end.
    std::vector<std::string> unknown;

    // Returns the data stage for a setup packet. A request it does not know gets no data and the
    // status -EPIPE, which is how usbfs reports a stalled endpoint.
    std::vector<uint8_t> answer(const uint8_t *setup, int *urbStatus)
    {
        const uint8_t type = setup[0];
        const uint8_t request = setup[1];
        const uint16_t value = uint16_t(setup[2] | setup[3] << 8);
        *urbStatus = 0;
        // The high byte of the value is the descriptor type and the low byte its index: 0x0302
        // asks for string 2, the product. An index outside 0 to 3 leaves the switch, matches
        // nothing below and ends as a stall.
        if (type == 0x80 && request == 6 && value >> 8 == 0x03) {
            switch (value & 0xff) {
            case 0:
                return { 4, 0x03, 0x09, 0x04 }; // US English
            case 1:
                return stringDescriptor("NORVEL");
            case 2:
                return stringDescriptor("Tessiro M3");
            case 3:
                return stringDescriptor("QZEMU0001");
            }
        }
        if (type == 0x80 && request == 8)
            return { 1 }; // GET_CONFIGURATION
        if (type == 0xA1 && request == 0 && value == 1) {
            const std::string id = status.deviceId();
            // The length is big-endian and counts its own two bytes: an id of 100 characters is
            // announced as 102, sent as 0x00, 0x66.
            std::vector<uint8_t> reply { uint8_t((id.size() + 2) >> 8),
                uint8_t((id.size() + 2) & 0xff) };
            reply.insert(reply.end(), id.begin(), id.end());
            return reply;
        }
        *urbStatus = -EPIPE;
        return {};
    }
};

// Carries out the transfer at once, but the client learns the outcome only when it reaps the URB.
// The ioctl therefore succeeds even for a stalled request, whose error is in the URB's status.
void submit(EmulatedPrinter *printer, UMockdevIoctlClient *client)
{
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    // The ioctl argument is a pointer to the URB. Resolving it gives access to the structure in
    // the client's memory, so what is written here reaches libusb.
    UMockdevIoctlData *urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    if (!urbData) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
    UMockdevIoctlData *buffer = umockdev_ioctl_data_resolve(
        urbData, offsetof(usbdevfs_urb, buffer), size_t(urb->buffer_length), nullptr);
    // The outcome for anything but a control transfer with a complete setup packet: no data and a
    // stall.
    urb->actual_length = 0;
    urb->status = -EPIPE;
    if (buffer && urb->type == USBDEVFS_URB_TYPE_CONTROL && urb->buffer_length >= 8) {
        // Bytes 6 and 7 of the setup packet hold the number of bytes the host asks for, low byte
        // first.
        const int wanted = buffer->data[6] | buffer->data[7] << 8;
        int status = 0;
        const std::vector<uint8_t> reply = printer->answer(buffer->data, &status);
        // The data may exceed neither what was asked for nor the room behind the 8 setup bytes. A
        // 14-byte string descriptor asked for with 255 is sent as 14 bytes, and with 4 as its
        // first 4. The length check above keeps the last term from going negative.
        const int count = std::min({ int(reply.size()), wanted, urb->buffer_length - 8 });
        if (count > 0)
            std::memcpy(buffer->data + 8, reply.data(), size_t(count));
        // Counts the data only, without the setup packet.
        urb->actual_length = count;
        urb->status = status;
    }
    // Queued before the ioctl completes, so that the URB is there when the client comes to reap
    // it.
    printer->finished.push_back(urbData);
    umockdev_ioctl_client_complete(client, 0, 0);
}

void reap(EmulatedPrinter *printer, UMockdevIoctlClient *client)
{
    if (printer->finished.empty()) {
        // Tells libusb that there are no more finished URBs for now. The blocking form of the
        // request gets the same answer, so this handler does not wait.
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
        return;
    }
    UMockdevIoctlData *urbData = printer->finished.front();
    printer->finished.pop_front();
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    // The client passes the address of a pointer, which receives the address of its own finished
    // URB; libusb finds the transfer through it.
    UMockdevIoctlData *slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void *), nullptr);
    umockdev_ioctl_data_set_ptr(slot, 0, urbData);
    umockdev_ioctl_client_complete(client, 0, 0);
    g_object_unref(slot);
}

// Returning TRUE means the request has been completed here, with a result or an error. FALSE
// leaves it unhandled.
gboolean handleIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    auto *printer = static_cast<EmulatedPrinter *>(user);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
        UMockdevIoctlData *caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(uint32_t), nullptr);
        // With no capability flags set, libusb does not count on any optional usbfs feature.
        const uint32_t none = 0;
        std::memcpy(caps->data, &none, sizeof none);
        umockdev_ioctl_client_complete(client, 0, 0);
        g_object_unref(caps);
        return TRUE;
    }
    case USBDEVFS_SUBMITURB:
        submit(printer, client);
        return TRUE;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        reap(printer, client);
        return TRUE;
    case USBDEVFS_GETDRIVER:
        umockdev_ioctl_client_complete(client, -1, ENODATA); // no kernel driver bound
        return TRUE;
    // These succeed without any state being kept, as the test needs them answered and does not
    // look at their effect.
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_IOCTL:
    case USBDEVFS_DISCARDURB:
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    default:
        printer->unknown.push_back(std::to_string(request));
        return FALSE;
    }
}

class EmulatedUsb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getenv returns null for an unset variable, which strstr must not be given. A failed
        // assertion here skips the test body, but TearDown still runs.
        ASSERT_NE(
            std::strstr(getenv("LD_PRELOAD") ? getenv("LD_PRELOAD") : "", "umockdev"), nullptr)
            << "run this test under umockdev-wrapper";
        testbed = umockdev_testbed_new();
        handler = UMOCKDEV_IOCTL_BASE(g_object_new(umockdev_ioctl_base_get_type(), nullptr));
        // The handler gets the address of a fixture member, which is still alive when TearDown
        // lets go of the handler.
        g_signal_connect(handler, "handle-ioctl", G_CALLBACK(handleIoctl), &printer);
        GError *error = nullptr;
        // Attached before the device is added, so the node cannot be found without its handler.
        ASSERT_TRUE(umockdev_testbed_attach_ioctl(testbed, devnode, handler, &error))
            << (error ? error->message : "");
        // P is the sysfs path, N the node below /dev, E a udev property, A a text attribute and H
        // a binary one in hex. The doubled backslash leaves "\n" in the record as an escape for
        // the attribute's own line end, while the plain one ends the record's line.
        const std::string record = "P: /devices/pci0000:00/usb1/1-1\n"
                                   "N: bus/usb/001/002\n"
                                   "E: SUBSYSTEM=usb\n"
                                   "E: DRIVER=usb\n"
                                   "E: BUSNUM=001\n"
                                   "E: DEVNUM=002\n"
                                   "E: DEVNAME=/dev/bus/usb/001/002\n"
                                   "E: DEVTYPE=usb_device\n"
                                   "A: bConfigurationValue=1\\n\n"
                                   "A: busnum=1\\n\n"
                                   "A: devnum=2\\n\n"
                                   "A: speed=480\\n\n"
                                   "H: descriptors="
            + hex(descriptors()) + "\n";
        ASSERT_TRUE(umockdev_testbed_add_from_string(testbed, record.c_str(), &error))
            << (error ? error->message : "");
    }

    void TearDown() override
    {
        for (UMockdevIoctlData *urb : printer.finished)
            g_object_unref(urb);
        // Both pointers are still null when SetUp stopped at its first check.
        if (testbed)
            g_object_unref(testbed);
        if (handler)
            g_object_unref(handler);
    }

    EmulatedPrinter printer;
    UMockdevTestbed *testbed = nullptr;
    UMockdevIoctlBase *handler = nullptr;
};

TEST_F(EmulatedUsb, PrinterFoundByItsStringsAndItsDeviceIdRead)
{
    UsbApi api;
    ASSERT_EQ(api.usbInit(), 0);
    // The model matches here, so only the serial can turn the printer down. The failed search must
    // also leave the API fit for the next one.
    EXPECT_NE(api.openByName("norvel/tessiro m3", "QZEMU0002"), 0); // wrong serial
    ASSERT_EQ(api.openByName("norvel/Tessiro M3", "QZEMU0001"), 0);
    int address = 0, bus = 0;
    ASSERT_EQ(api.getDeviceAddress(&address, &bus), 0);
    EXPECT_EQ(address, 2);
    EXPECT_EQ(bus, 1);
    EXPECT_EQ(api.claim(0), 0);

    char id[1024];
    ASSERT_EQ(api.getDeviceId(id, sizeof id), 0);
    // The model's text has no length prefix, so this also shows that the two bytes added by
    // answer() were removed.
    EXPECT_EQ(std::string(id), printer.status.deviceId());
    EXPECT_EQ(api.close(), 0);
    // Follows the close, because an open handle belongs to the libusb context that ends here. The
    // unknown ioctls are checked afterwards, so those made while closing count too.
    api.usbExit();
    for (const std::string &request : printer.unknown)
        ADD_FAILURE() << "unanswered ioctl " << request;
}

} // namespace
