// What the service reads out of its two kinds of request: the text commands
// of its request socket and the address-repair record; and how the refresh
// loop groups printers by device.
#include "AddressRepairRequest.h"
#include "PrinterGroups.h"
#include "ServiceRequest.h"
#include "ipc/IpInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using Command = ServiceRequest::Command;

// One request text and what the parser must make of it; printer and deviceId are "" where the text
// yields no such part.
struct RequestCase
{
    const char *name;
    const char *text;
    Command command;
    const char *printer;
    const char *deviceId;
};

const RequestCase requestCases[] = {
    { "quit alone", "quit", Command::Quit, "", "" },
    { "quit with a rest", "quit://x", Command::Quit, "", "" },
    { "another letter case", "QUIT", Command::Other, "", "" },
    { "no command before the separator", "://quit", Command::Other, "", "" },
    { "quit as a prefix", "quitting", Command::Other, "", "" },
    { "start", "start://job=1", Command::Start, "", "" },
    { "result", "result://job=1", Command::Result, "", "" },
    { "device id with parameters before it", "dvid://P1?uri=usb://x&deviceid=MFG:N;STS:AAA;",
        Command::DeviceId, "P1", "MFG:N;STS:AAA;" },
    { "device id without '?'", "dvid://Office 2", Command::DeviceId, "Office 2", "" },
    { "a '?' right after the separator belongs to the name", "dvid://?a?deviceid=X",
        Command::DeviceId, "?a", "X" },
    { "the first deviceid= counts", "dvid://P?deviceid=A;deviceid=B", Command::DeviceId, "P",
        "A;deviceid=B" },
    { "dvid without separator", "dvid", Command::DeviceId, "", "" },
    { "empty", "", Command::Other, "", "" },
};

} // namespace

TEST(ServiceRequest, CommandsAndParts)
{
    for (const RequestCase &c : requestCases) {
        SCOPED_TRACE(c.name);
        // The parser is given the size of the whole zero-filled buffer, not the text's length, so
        // it has to stop at the first zero byte. QByteArray compares lengths too, so zeros left at
        // the end of a part would fail the checks below.
        char buffer[1024] = {};
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        const ServiceRequest request = parseServiceRequest(buffer, int(sizeof buffer));
        EXPECT_EQ(request.command, c.command);
        EXPECT_EQ(request.printer, QByteArray(c.printer));
        EXPECT_EQ(request.deviceId, QByteArray(c.deviceId));
    }
}

TEST(ServiceRequest, UnterminatedBufferEndsAtItsSize)
{
    // No terminator follows the four letters, so only the size argument ends the text: 4 reads
    // "quit", 3 reads "qui", which is no command. A null buffer counts as Other even with a size
    // of 4.
    const char text[4] = { 'q', 'u', 'i', 't' };
    EXPECT_EQ(parseServiceRequest(text, 4).command, Command::Quit);
    EXPECT_EQ(parseServiceRequest(text, 3).command, Command::Other);
    EXPECT_EQ(parseServiceRequest(nullptr, 4).command, Command::Other);
}

namespace {

// The raw bytes of an IpInfo record as a client would send them. The name is copied without a
// terminator of its own: a shorter one ends at the zeros of the cleared record, while one that
// fills the field has none.
QByteArray ipInfoBytes(uint8_t last, const char *ip, const QByteArray &name)
{
    IpInfo info {};
    info.last = last;
    std::snprintf(info.ip, sizeof info.ip, "%s", ip);
    std::memcpy(
        info.printerName, name.constData(), std::min(sizeof info.printerName, size_t(name.size())));
    return QByteArray(reinterpret_cast<const char *>(&info), int(sizeof info));
}

} // namespace

TEST(AddressRepairRequest, Fields)
{
    const QByteArray full = ipInfoBytes(1, "1", "Office");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool last;
        QByteArray ip;
        QByteArray printer;
    };
    // Fills the name field to its last byte, so the parser must end the name at the field's size.
    const QByteArray longName(128, 'n');
    // The record may come longer or shorter than an IpInfo, and what did arrive still counts. The
    // name starts at byte 65, so the first 68 bytes hold three letters of it, "Off"; the first 16
    // end inside the address field, whose "1" is already there.
    const Case cases[] = {
        { "whole request", full, true, "1", "Office" },
        { "name of 128 characters without terminator", ipInfoBytes(0, "1", longName), false, "1",
            longName },
        { "extra bytes are not part of it", full + QByteArray("Annex"), true, "1", "Office" },
        { "cut inside the name", full.left(68), true, "1", "Off" },
        { "only the flag and the address", full.left(16), true, "1", "" },
        { "nothing", QByteArray(), false, "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AddressRepairRequest request = parseAddressRepairRequest(c.bytes);
        EXPECT_EQ(request.last, c.last);
        EXPECT_EQ(request.ip, c.ip);
        EXPECT_EQ(request.printerName, c.printer);
    }
}

namespace {

Printer_struct printer(const char *name, const char *uri)
{
    Printer_struct p {};
    std::snprintf(p.name, sizeof p.name, "%s", name);
    std::snprintf(p.deviceUri, sizeof p.deviceUri, "%s", uri);
    return p;
}

// Reduces the groups to their printers' names, keeping the order of groups and members, so that
// one comparison checks both.
QList<QList<QByteArray>> names(const QList<PrinterGroup> &groups)
{
    QList<QList<QByteArray>> out;
    for (const PrinterGroup &group : groups) {
        out.append(QList<QByteArray>());
        for (const Printer_struct &p : group)
            out.last().append(QByteArray(p.name));
    }
    return out;
}

} // namespace

TEST(PrinterGroups, OneGroupPerDevice)
{
    // Printers of one device are deliberately not neighbours here, and "b-case" differs from A, B
    // and C only in the case of its scheme.
    const QList<Printer_struct> printers = {
        printer("A", "socket://127.0.0.2:9100"),
        printer("U1", "usb://NORVEL/Tessiro?serial=1"),
        printer("B", "socket://127.0.0.2:9100"),
        printer("b-case", "SOCKET://127.0.0.2:9100"),
        printer("C", "socket://127.0.0.2:9100"),
        printer("U2", "usb://NORVEL/Tessiro?serial=1"),
    };
    const QList<PrinterGroup> groups = groupPrinters(printers);
    // URIs are matched exactly, so "b-case" stands alone. Groups follow the order of their first
    // printers in the list, and members keep their list order.
    const QList<QList<QByteArray>> expected = { { "A", "B", "C" }, { "U1", "U2" }, { "b-case" } };
    EXPECT_EQ(names(groups), expected);
    EXPECT_FALSE(isUsbGroup(groups[0]));
    EXPECT_TRUE(isUsbGroup(groups[1]));
    EXPECT_FALSE(isUsbGroup(groups[2]));
    // An empty group has no first printer to look at and counts as not USB.
    EXPECT_FALSE(isUsbGroup(PrinterGroup()));
    EXPECT_TRUE(groupPrinters({}).isEmpty());
}
