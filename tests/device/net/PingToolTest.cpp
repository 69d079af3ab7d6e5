// What the transports make of the system's ping: the reachability check
// and the address of a printer named by a Bonjour service, with a stand-in
// ping on PATH and a stand-in for CUPS's resolver (no mDNS here).
#include "StandInPing.h"
#include "net/NetIO.h"
#include "net/Ping.h"
#include "printer-sim/SimPrinter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The service URI the stand-in resolver hands out for every dnssd URI.
const char *resolvedUri = "";

int scriptedResolver(const char *, char *resolved, int size)
{
    std::snprintf(resolved, size_t(size), "%s", resolvedUri);
    return resolvedUri[0] ? 0 : -1;
}

struct Resolver
{
    Resolver() { previous = setDnssdResolver(scriptedResolver); }
    ~Resolver() { setDnssdResolver(previous); }
    DnssdResolver previous;
};

const QByteArray pingOf5 = "PING printer-1.local (127.0.0.5) 56(84) bytes of data.\n"
                           "64 bytes from 127.0.0.5: icmp_seq=1 ttl=64 time=0.05 ms\n";

} // namespace

TEST(PingStatus, AnsweredUnansweredAndNoAddress)
{
    StandInPing ping;
    struct Case
    {
        const char *what;
        const char *address;
        int status;
        bool answers;
        int runs;
    } cases[] = {
        { "answers at once", "127.0.0.5", 0, true, 1 },
        { "never answers: five runs", "127.0.0.5", 1, false, 5 },
        { "ping itself fails", "127.0.0.5", 2, false, 5 },
        { "no address", "", 0, false, 0 },
        { "null address", nullptr, 0, false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ping.answer(QByteArray(), c.status);
        EXPECT_EQ(ping_status(c.address), c.answers);
        const QStringList calls = ping.calls();
        ASSERT_EQ(calls.size(), c.runs);
        for (const QString &call : calls)
            EXPECT_EQ(call, QStringLiteral("-w|3|--|127.0.0.5|"));
    }
    // An address that looks like an option is still only an address.
    ping.answer(QByteArray(), 0);
    EXPECT_TRUE(ping_status("-f"));
    EXPECT_EQ(ping.calls(), QStringList { QStringLiteral("-w|3|--|-f|") });
}

// CUPS resolves the service to a URI; its host (up to a port, or with the
// path still on it when there is none) goes to ping, and the address ping
// prints in parentheses is the printer's.
TEST(NetIODnssd, HostFromTheResolvedUriAddressFromPing)
{
    StandInPing ping;
    Resolver resolver;
    sim::SimPrinter printer { "127.0.0.5" };
    ASSERT_TRUE(printer.start());
    struct Case
    {
        const char *what;
        const char *resolved;
        QByteArray pingOutput;
        const char *pinged; // the host argument, or null for no ping at all
        const char *address;
    } cases[] = {
        { "host, port and path: the host alone", "ipp://printer-1.local:631/ipp/print", pingOf5,
            "printer-1.local", "127.0.0.5" },
        { "no port: the path stays on the host", "ipp://printer-1.local/ipp/print", pingOf5,
            "printer-1.local/ipp/print", "127.0.0.5" },
        { "ping prints no address", "ipp://printer-1.local:631/", "ping: unknown host\n",
            "printer-1.local", "" },
        { "the service does not resolve", "", pingOf5, nullptr, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resolvedUri = c.resolved;
        ping.answer(c.pingOutput, 0);
        NetIO io;
        io.resolve("dnssd://Printer%201._ipp._tcp.local/?uuid=1234");
        EXPECT_STREQ(io.getDeviceAddress(), c.address);
        EXPECT_EQ(getDeviceUriAddress("dnssd://Printer%201._ipp._tcp.local/?uuid=1234"),
            QString::fromLatin1(c.address));
        const QStringList calls = ping.calls();
        if (!c.pinged) {
            EXPECT_TRUE(calls.isEmpty());
            continue;
        }
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[0], QStringLiteral("-c|1|--|") + QString::fromLatin1(c.pinged) + '|');
        if (c.address[0]) {
            // The address found is the one the transport then talks to.
            EXPECT_EQ(io.open(9100), 0);
            io.close();
        }
    }
}
