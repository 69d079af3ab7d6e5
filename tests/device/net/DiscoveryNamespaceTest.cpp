// Discovery and the address change on real interfaces: the test makes two
// network namespaces of its own ("near" and "far", inside the one
// tests/isolate gave it) joined by a veth pair. The simulated printer serves
// SNMP on 10.213.7.5 in "far", behind a fixed MAC address; this process moves
// into "near" (10.213.7.1/24), where discovery reads the real interface list
// and the MAC address comes from the real ping, arp and neighbour table.
#include "net/AutoAddressChange.h"
#include "net/KeyedHash.h"
#include "net/MacAddressLookup.h"
#include "net/PrinterDiscovery.h"

#include "cups/CupsPrinters.h"
#include "cups/ProcessRunner.h"
#include "printer-sim/SimPrinter.h"
#include "support/CupsFixture.h"

#include <gtest/gtest.h>

#include <QString>

#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const char *const near = "qnzel-near";
const char *const far = "qnzel-far";
const char *const printerMac = "02:51:7a:00:07:05";

bool ip(const QStringList &arguments)
{
    const ProcessResult result = runProcess(QStringLiteral("ip"), arguments);
    if (!result.finished || result.exitCode != 0) {
        ADD_FAILURE() << "ip " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                      << result.errors.toStdString();
        return false;
    }
    return true;
}

// The calling thread joins the named namespace.
bool enter(const char *name)
{
    const int fd = open((std::string("/run/netns/") + name).c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

class TwoNamespaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Never next to a real network: only in the namespace of tests/isolate.
        ASSERT_EQ(qgetenv("QNZEL_ISOLATE_INSIDE"), "1") << "run it through tests/isolate";

        // The namespace names live on a /run of this mount namespace only,
        // so nothing is left on the machine's.
        ASSERT_EQ(mount("qnzel-run", "/run", "tmpfs", 0, "mode=0755"), 0);
        mounted = true;
        ASSERT_EQ(mkdir("/run/netns", 0755), 0);
        const QString n = QString::fromLatin1(near);
        const QString f = QString::fromLatin1(far);
        ASSERT_TRUE(ip({ "netns", "add", n }));
        ASSERT_TRUE(ip({ "netns", "add", f }));
        ASSERT_TRUE(ip({ "link", "add", "qnzel-n", "netns", n, "type", "veth", "peer", "name",
            "qnzel-f", "netns", f }));
        ASSERT_TRUE(ip({ "-n", f, "link", "set", "qnzel-f", "address", printerMac }));
        ASSERT_TRUE(ip({ "-n", f, "addr", "add", "10.213.7.5/24", "dev", "qnzel-f" }));
        ASSERT_TRUE(ip({ "-n", n, "addr", "add", "10.213.7.1/24", "dev", "qnzel-n" }));
        for (const QString &ns : { n, f }) {
            ASSERT_TRUE(ip({ "-n", ns, "link", "set", "lo", "up" }));
            ASSERT_TRUE(ip({ "-n", ns, "link", "set", ns == n ? "qnzel-n" : "qnzel-f", "up" }));
        }

        // The printer's sockets are made in "far" by a thread that goes there.
        bool started = false;
        std::thread([&] {
            if (!enter(far))
                return;
            printer = std::make_unique<sim::SimPrinter>("10.213.7.5");
            printer->status().setSerial("NS-SERIAL-0705");
            printer->status().setSysObjectId("1.3.6.1.4.1.2021.1.2.1.1.52.11111");
            started = printer->start();
        }).join();
        ASSERT_TRUE(started);
        ASSERT_TRUE(enter(near));
    }

    void TearDown() override
    {
        printer.reset();
        if (!mounted)
            return;
        ip({ "netns", "del", QString::fromLatin1(near) });
        ip({ "netns", "del", QString::fromLatin1(far) });
        umount2("/run", MNT_DETACH);
    }

    bool mounted = false;
    std::unique_ptr<sim::SimPrinter> printer;
};

} // namespace

TEST_F(TwoNamespaces, FindsThePrinterBehindTheVethAndRepointsItsQueue)
{
    std::vector<Ipv4Interface> interfaces;
    ASSERT_TRUE(systemIpv4Interfaces(&interfaces));
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0].name, "qnzel-n");

    DiscoveredPrinter *list = nullptr;
    int count = 0;
    ASSERT_TRUE(discoverPrinters(&list, &count));
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list->ip, "10.213.7.5");
    EXPECT_STREQ(list->model, "Tessiro_M7");
    EXPECT_EQ(list->next, nullptr);
    freeDiscoveredPrinters(list);

    EXPECT_EQ(get_MacAddressforIP(QStringLiteral("10.213.7.5")), QLatin1String(printerMac));

    // The queue still names the printer's old address.
    CupsFixture cups;
    ASSERT_TRUE(
        cups.addQueue(QStringLiteral("Office"), QStringLiteral("socket://10.213.7.9:9100")));
    EXPECT_TRUE(Auto_Change_NetWorkPrinter_IP(QStringLiteral("Office"),
        computeSha256Hash(QStringLiteral("NS-SERIAL-0705")),
        computeSha256Hash(QLatin1String(printerMac)), QStringLiteral("NORVEL Tessiro M7"),
        QStringLiteral("10.213.7.9")));
    char uri[256] = {};
    getPrinterDeviceUri("Office", uri);
    EXPECT_STREQ(uri, "socket://10.213.7.5:9100");
}
