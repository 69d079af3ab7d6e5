// Choosing and lending transports, and the shared printer-taking operations.
#include "DeviceManager.h"
#include "support/FakeDeviceIO.h"
#include "net/NetIO.h"
#include "SupportedModels.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Outside the tests because a plain message handler has no object to write to; it outlives a test,
// so the user clears it first.
QStringList messages;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages << message;
}

Printer_struct printerWith(const char *uri, const char *model = "NORVEL Tessiro M3 Series")
{
    // Zeroed first and copied up to one byte short of the field, so longer text is cut and still
    // ends in a zero.
    Printer_struct printer {};
    strncpy(printer.deviceUri, uri, sizeof printer.deviceUri - 1);
    strncpy(printer.makeAndModel, model, sizeof printer.makeAndModel - 1);
    return printer;
}

} // namespace

TEST(UriKind, SchemeDecides)
{
    EXPECT_EQ(getUriKind("usb://NORVEL/Tessiro%20M3?serial=1"), DeviceKindUsb);
    EXPECT_EQ(getUriKind("USB://NORVEL/Tessiro%20M3"), DeviceKindNetwork);
    EXPECT_EQ(getUriKind("socket://127.0.0.5"), DeviceKindNetwork);
    EXPECT_EQ(getUriKind("dnssd://x._pdl-datastream._tcp.local/"), DeviceKindNetwork);
    EXPECT_EQ(getUriKind("usb:/"), DeviceKindNetwork);
    EXPECT_EQ(getUriKind(nullptr), DeviceKindNetwork);
}

TEST(DeviceManagerTest, LendsTransportByScheme)
{
    DeviceManager manager;
    Printer_struct usb = printerWith("usb://NORVEL/Tessiro%20M3");
    Printer_struct net = printerWith("socket://127.0.0.5:9100");
    Printer_struct noHost = printerWith("socket://");

    DeviceIO *usbDevice = manager.getDevice(&usb);
    ASSERT_NE(usbDevice, nullptr);
    EXPECT_EQ(usbDevice->getDeviceType(), DeviceKindUsb);
    // The manager keeps what it lends, and the request for noHost below returns this same object.
    // The address is therefore checked before that request.
    DeviceIO *netDevice = manager.getDevice(&net);
    ASSERT_NE(netDevice, nullptr);
    EXPECT_EQ(netDevice->getDeviceType(), DeviceKindNetwork);
    EXPECT_STREQ(netDevice->getDeviceAddress(), "127.0.0.5");

    // A URI without a host still gets its transport; the open fails.
    EXPECT_EQ(manager.getDevice(&noHost), netDevice);
    EXPECT_EQ(netDevice->open(9100), -1);

    // Unlike a lent transport, this one belongs to the caller and has to be deleted.
    DeviceIO *made = DeviceManager::new_device(&usb);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDeviceType(), DeviceKindUsb);
    delete made;
}

TEST(DeviceManagerTest, NullPrinterIsReportedAndRefused)
{
    messages.clear();
    // The handler is process-wide. Only EXPECT checks stand between here and the restore, since a
    // failing ASSERT would return with collect still installed.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    FakeDeviceIO io;
    DeviceManager manager;

    EXPECT_EQ(io.open(nullptr, 9100), -1);
    // The cast picks the overload that takes a printer.
    EXPECT_EQ(io.resolve(static_cast<Printer_struct *>(nullptr)), -1);
    EXPECT_FALSE(io.isConnected(nullptr));
    EXPECT_STREQ(io.getDeviceAddress(nullptr), "");
    char buffer[16];
    EXPECT_EQ(io.getDeviceId(nullptr, buffer, sizeof buffer), -1);
    EXPECT_FALSE(io.is_the_same_device(nullptr));
    EXPECT_EQ(manager.getDevice(nullptr), nullptr);
    EXPECT_EQ(DeviceManager::new_device(nullptr), nullptr);
    EXPECT_EQ(DeviceManager::get_device_connect_status(nullptr), -1);
    qInstallMessageHandler(previous);

    EXPECT_EQ(io.resolveCalls, 0); // the transport was never touched
    // Compared as a list, so the order counts and a call that logs twice fails: nine calls, nine
    // messages.
    const QStringList expected {
        "[DeviceIO][open] printer was nullpointer",
        "[DeviceIO][resolve] printer was nullpointer",
        "[DeviceIO][isConnected] printer was nullpointer",
        "[DeviceIO][getDeviceAddress] printer was nullpointer",
        "[DeviceIO][getDeviceId] printer was nullpointer",
        "[DeviceIO][is_the_same_device] printer was nullpointer",
        "[DeviceManager][getDevice] printer was nullpointer",
        "[DeviceManager][new_device] printer was nullpointer",
        "[DeviceManager][get_device_connect_status] printer was nullpointer",
    };
    EXPECT_EQ(messages, expected);
}

TEST(DeviceManagerTest, PrinterTakingOperationsResolveFirst)
{
    FakeDeviceIO io;
    Printer_struct printer = printerWith("socket://127.0.0.5");
    io.deviceId = "MFG:NORVEL;";
    char buffer[32] = {};
    EXPECT_EQ(io.getDeviceId(&printer, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "MFG:NORVEL;");
    EXPECT_TRUE(io.is_the_same_device(&printer));
    // Asking for the device id and then comparing the printer costs one resolve, not two.
    EXPECT_EQ(io.resolveCalls, 1);

    NetIO net;
    Printer_struct unresolvable = printerWith("socket://");
    // An address that cannot be resolved comes back as an empty string, not as null, which
    // EXPECT_STREQ tells apart.
    EXPECT_STREQ(net.getDeviceAddress(&unresolvable), "");
}

TEST(SupportedModelsTest, ModelAndUriRules)
{
    struct Case {
        const char *model;
        const char *uri;
        int serial;
        bool supported;
    };
    // Serial and support are checked apart because the URI can refuse a known model: with the fe80
    // addresses the serial is still 126 but support is false, while ::1 passes. The model ignores
    // case and allows trailing text, but needs the brand.
    const Case cases[] = {
        { "NORVEL Tessiro M3 Series", "socket://127.0.0.5", 126, true },
        { "norvel tessiro m3 series extra", "usb://NORVEL/Tessiro%20M3", 126, true },
        { "NORVEL Tessiro M7", "socket://127.0.0.5", 0, false },
        { "Tessiro M3", "socket://127.0.0.5", 0, false },
        { "NORVEL Tessiro M3", "socket://[FE80::1]:9100", 126, false },
        { "NORVEL Tessiro M3", "socket://[fe80::1%25lo]", 126, false },
        { "NORVEL Tessiro M3", "socket://[::1]:9100", 126, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.uri);
        const Printer_struct printer = printerWith(c.uri, c.model);
        EXPECT_EQ(getModelSerial(&printer), c.serial);
        EXPECT_EQ(isDeviceSupported(&printer), c.supported);
    }
    EXPECT_EQ(getModelSerial(nullptr), 0);
    EXPECT_FALSE(isDeviceSupported(nullptr));
}

TEST(SupportedModelsTest, UsbIdsFirstMatchWins)
{
    int product = 0, vendor = 0, known = 0;
    EXPECT_EQ(getUsbIdsForModel("NORVEL/Tessiro M3", &product, &vendor, &known), 0);
    EXPECT_EQ(known, 1);
    // Kept as references: the later lookups are compared with this one, not with fixed ids.
    const int m3Product = product;
    const int brandVendor = vendor;

    known = 0;
    EXPECT_EQ(getUsbIdsForModel("norvel/tessiro m7 plus", &product, &vendor, &known), 0);
    EXPECT_NE(product, m3Product);
    EXPECT_EQ(vendor, brandVendor);

    // "RK40A-HXR" also contains no "RK40-HXR": it maps to the M3's product id.
    EXPECT_EQ(getUsbIdsForModel("NORVEL/RK40A-HXR", &product, &vendor, &known), 0);
    EXPECT_EQ(product, m3Product);

    // Cleared because an earlier lookup set it to 1; the check below then shows that a failed
    // lookup does not.
    known = 0;
    EXPECT_EQ(getUsbIdsForModel("Other/Printer", &product, &vendor, &known), -1);
    EXPECT_EQ(known, 0);
    // On failure the product is overwritten with -1, not left at the last match.
    EXPECT_EQ(product, -1);
    EXPECT_NE(vendor, brandVendor);
}
