// The network transport against a simulated printer on loopback.
#include "DeviceStatus.h"
#include "net/NetIO.h"
#include "printer-sim/SimPrinter.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A get of the wired IPv4 settings: bare header, 139-byte reply.
const std::vector<char> getWiredIpv4 { 0x4D, 0x3C, 0x2B, 0x1A, 0x05, 0x01, 0x03, 0x00, 0x13, 0x01, 0x00 };
constexpr int getWiredIpv4ReplySize = 139;

Printer_struct printerAt(const char *uri)
{
    Printer_struct printer {};
    strncpy(printer.deviceUri, uri, sizeof printer.deviceUri - 1);
    return printer;
}

NetIO::Timeouts shortTimeouts()
{
    NetIO::Timeouts timeouts;
    timeouts.connectMs = 1000;
    timeouts.writeMs = 1000;
    timeouts.readMs = 300;
    return timeouts;
}

class NetIOTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(printer.start()); }

    int exchange(NetIO &io)
    {
        if (io.write(getWiredIpv4.data(), int(getWiredIpv4.size())) != int(getWiredIpv4.size()))
            return -1;
        std::vector<char> reply(getWiredIpv4ReplySize);
        return io.read(reply.data(), int(reply.size()));
    }

    sim::SimPrinter printer { "127.0.0.5" };
};

} // namespace

TEST_F(NetIOTest, OpenWriteReadClose)
{
    NetIO io(shortTimeouts());
    Printer_struct target = printerAt("socket://127.0.0.5:9100");
    ASSERT_EQ(io.open(&target, 9100), 0);
    EXPECT_EQ(exchange(io), getWiredIpv4ReplySize);
    EXPECT_EQ(io.getDeviceLinkStatus(), 0);

    // A second open keeps the connection that is there.
    EXPECT_EQ(io.open(9100), -1);
    EXPECT_EQ(exchange(io), getWiredIpv4ReplySize);

    EXPECT_EQ(io.close(), 0);
    EXPECT_EQ(io.write(getWiredIpv4.data(), int(getWiredIpv4.size())), -1);
    EXPECT_EQ(io.getDeviceLinkStatus(), 101);
    const auto journal = printer.journal().entries();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].connection, journal[1].connection);
}

TEST_F(NetIOTest, SilenceAndShortRepliesTimeOutWith101)
{
    NetIO io(shortTimeouts());
    ASSERT_EQ(io.resolve("socket://127.0.0.5"), 0);
    printer.faults().setSilent(0x105, 0);
    ASSERT_EQ(io.open(9100), 0);
    EXPECT_EQ(exchange(io), -1);
    EXPECT_EQ(io.getDeviceLinkStatus(), 101);
    io.close();

    printer.faults().clear();
    printer.faults().setShortReply(0x105, 0, 6);
    ASSERT_EQ(io.open(9100), 0);
    EXPECT_EQ(exchange(io), -1);
    EXPECT_EQ(io.getDeviceLinkStatus(), 101);
    io.close();

    // A printer that hangs up is no wait at all: far less than a read wait
    // long enough that a loaded machine never comes near it.
    NetIO::Timeouts longRead = shortTimeouts();
    longRead.readMs = 10000;
    NetIO patient(longRead);
    ASSERT_EQ(patient.resolve("socket://127.0.0.5"), 0);
    printer.faults().clear();
    printer.faults().setCloseConnection(0x105, 0);
    ASSERT_EQ(patient.open(9100), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange(patient), -1);
    EXPECT_EQ(patient.getDeviceLinkStatus(), 101);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
}

// In an exchange one read wait covers the whole reply: a printer that
// trickles it cannot stretch the wait byte by byte. Outside one (the
// scanner's page data) the wait starts afresh whenever bytes arrive.
TEST_F(NetIOTest, TrickledReplyGetsOneReadWaitInAnExchange)
{
    // The read wait of 1 s ends the exchange at a third of the trickle's
    // 4.2 s, with room for a loaded machine on either side.
    NetIO::Timeouts timeouts = shortTimeouts();
    timeouts.readMs = 1000;
    NetIO io(timeouts);
    ASSERT_EQ(io.resolve("socket://127.0.0.5"), 0);
    printer.faults().setTrickle(0x105, 0, 30); // 139 bytes in 4.2 s
    ASSERT_EQ(io.open(9100), 0);
    io.beginExchange();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange(io), -1);
    EXPECT_EQ(io.getDeviceLinkStatus(), 101);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    io.endExchange();
    io.close();

    ASSERT_EQ(io.open(9100), 0);
    EXPECT_EQ(exchange(io), getWiredIpv4ReplySize);
}

// A printer that takes nothing in: the write is not confirmed within the
// write wait, and the link status says so.
TEST(NetIOWrite, WriteNotTakenTimesOutWith1)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(9100);
    address.sin_addr.s_addr = htonl(0x7F000007); // 127.0.0.7
    const int small = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    NetIO io(shortTimeouts());
    ASSERT_EQ(io.resolve("socket://127.0.0.7"), 0);
    ASSERT_EQ(io.open(9100), 0);
    const std::vector<char> block(64 << 20, 'x');
    EXPECT_EQ(io.write(block.data(), int(block.size())), -1);
    EXPECT_EQ(io.getDeviceLinkStatus(), 1);
    io.close();
    ::close(listener);
}

TEST_F(NetIOTest, ClosedOrUnreachableTransportFails)
{
    NetIO io(shortTimeouts());
    EXPECT_EQ(io.close(), -1); // no socket was ever made
    char buffer[8];
    EXPECT_EQ(io.read(buffer, sizeof buffer), -1);
    ASSERT_EQ(io.resolve("socket://127.0.0.6:9100"), 0); // nobody listens there
    EXPECT_EQ(io.open(9100), -1);
}

TEST_F(NetIOTest, LinkLocalPrinterIsNeverContacted)
{
    NetIO io(shortTimeouts());
    ASSERT_EQ(io.resolve("socket://[FE80::1]:9100"), 0);
    EXPECT_EQ(io.open(9100), -1);
    char id[1024];
    EXPECT_EQ(io.getDeviceId(id, sizeof id), -1);
    EXPECT_FALSE(io.isConnected());
}

TEST_F(NetIOTest, FailedResolveForgetsThePreviousPrinter)
{
    NetIO io(shortTimeouts());
    ASSERT_EQ(io.resolve("socket://127.0.0.5:9100"), 0);
    EXPECT_STREQ(io.getDeviceAddress(), "127.0.0.5");
    EXPECT_EQ(io.resolve("socket://"), -1);
    EXPECT_STREQ(io.getDeviceAddress(), "");
    EXPECT_EQ(io.open(9100), -1);
    char id[1024];
    EXPECT_EQ(io.getDeviceId(id, sizeof id), -1);
    EXPECT_TRUE(printer.journal().entries().empty());

    // The same URI again is looked up again, not taken from a stale success.
    EXPECT_EQ(io.resolve("socket://"), -1);
    EXPECT_EQ(io.resolve("socket://127.0.0.5:9100"), 0);
    EXPECT_STREQ(io.getDeviceAddress(), "127.0.0.5");
}

TEST(NetIOAddress, UriForms)
{
    struct Case {
        const char *uri;
        const char *address;
    };
    const Case cases[] = {
        { "socket://127.0.0.5:9100", "127.0.0.5" },
        { "socket://127.0.0.5", "127.0.0.5" },
        { "ipp://127.0.0.7:631/ipp/print", "127.0.0.7" },
        { "socket://[::1]:9100", "::1" },
        { "socket://[FE80::1]:9100", "fe80::1" },
        { "socket://", "" },
        { "usb:", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(getDeviceUriAddress(c.uri).toStdString(), c.address);
        NetIO io;
        io.resolve(c.uri);
        EXPECT_STREQ(io.getDeviceAddress(), c.address);
    }
    EXPECT_EQ(resolveHostAddress("127.0.0.9").toString().toStdString(), "127.0.0.9");
}

TEST_F(NetIOTest, DeviceIdAndStatusOverSnmp)
{
    printer.status().setTonerK(42);
    printer.status().setPrinterStatus(3);
    NetIO io(shortTimeouts());
    Printer_struct target = printerAt("socket://127.0.0.5:9100");

    char id[1024] = {};
    ASSERT_EQ(io.getDeviceId(&target, id, sizeof id - 1), 0);
    EXPECT_NE(strstr(id, "MDL:Tessiro M3;"), nullptr);
    EXPECT_TRUE(io.isConnected(&target));

    PrinterStatus_struct decoded {};
    ASSERT_EQ(getPrinterStatusFromDevice(&io, &target, &decoded), 0);
    EXPECT_EQ(decoded.TonelStatusLevelK, 42);
    EXPECT_EQ(decoded.PrinterStatus, 3);

    printer.faults().setSnmpSilent();
    EXPECT_FALSE(io.isConnected(&target));
}

TEST(NetIOv6, DeviceIdOverIpv6)
{
    sim::SimPrinter printer("::1");
    ASSERT_TRUE(printer.start());
    printer.status().setTonerK(77);
    NetIO io;
    Printer_struct target = printerAt("socket://[::1]:9100");
    PrinterStatus_struct decoded {};
    ASSERT_EQ(getPrinterStatusFromDevice(&io, &target, &decoded), 0);
    EXPECT_EQ(decoded.TonelStatusLevelK, 77);
}

