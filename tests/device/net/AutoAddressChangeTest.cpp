// The automatic address change end to end: simulated printers on 127.0.7.x
// found by discovery on the interface 127.0.7.1/24, their MAC addresses from
// stand-ins of ping, arp and ip placed first in PATH (loopback has no
// neighbour table), and the queue re-pointed in a private cupsd. Also the
// MAC address lookup's command lines, and the keyed hash.
#include "net/AutoAddressChange.h"

#include "cups/CupsPrinters.h"
#include "cups/ProcessRunner.h"
#include "files/DeviceSettings.h"
#include "net/KeyedHash.h"
#include "net/MacAddressLookup.h"
#include "printer-sim/SimPrinter.h"
#include "support/CupsFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// ping, arp and ip that note their arguments in <dir>/<tool>.calls. arp
// answers from <dir>/arp-table (lines "address mac"), ip prints <dir>/neigh-table.
class StandInTools
{
public:
    StandInTools()
    {
        write(QStringLiteral("ping"), "exit 0\n");
        write(QStringLiteral("arp"),
            "mac=$(awk -v a=\"$3\" '$1 == a { print $2 }' \"$DIR/arp-table\" 2>/dev/null)\n"
            "if [ -n \"$mac\" ]; then echo \"? ($3) at $mac [ether] on lo\"; "
            "else echo \"arp: in 4 entries no match found.\"; fi\n");
        // Prints the whole table whatever the arguments are, so finding the right line is left to
        // the lookup under test.
        write(QStringLiteral("ip"), "cat \"$DIR/neigh-table\" 2>/dev/null\n");
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_oldPath);
    }
    // Runs before the members are destroyed, so PATH no longer names the directory when
    // QTemporaryDir removes it.
    ~StandInTools() { qputenv("PATH", m_oldPath); }

    void setArp(const QByteArray &table) { put(QStringLiteral("arp-table"), table); }
    void setNeighbours(const QByteArray &table) { put(QStringLiteral("neigh-table"), table); }
    // Reading also deletes the log, so a call reports just the runs since the previous one. An
    // empty result means that the tool was not started in between.
    QByteArray calls(const QString &tool)
    {
        QFile file(m_dir.filePath(tool + QStringLiteral(".calls")));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        QByteArray text = file.readAll();
        file.close();
        file.remove();
        return text;
    }

private:
    void write(const QString &tool, const QByteArray &body)
    {
        QFile file(m_dir.filePath(tool));
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\nDIR='" + m_dir.path().toLocal8Bit() + "'\n");
        // One line per run, with the arguments joined by spaces. Appending makes an unexpected
        // second run show up as a second line.
        file.write("echo \"$*\" >> \"$DIR/" + tool.toLatin1() + ".calls\"\n");
        file.write(body);
        file.close();
        // The file is closed first because Linux refuses to execute a file that is still open for
        // writing; without the execute bit the PATH search would pass over it.
        file.setPermissions(
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Replaces the earlier table entirely. The QFile destructor flushes and closes it, so a tool
    // started afterwards reads the complete text.
    void put(const QString &name, const QByteArray &text)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace

TEST(MacAddressLookup, ToolsRunWithoutAShellAndMatchTheAddressExactly)
{
    StandInTools tools;
    struct Case
    {
        const char *name;
        QByteArray arp;
        QByteArray neighbours;
        QString address;
        QString expected;
        // Whether ip is expected to run: it is consulted when arp gave no address, and left alone
        // when arp answered.
        bool neighbourTableRead;
    };
    const QByteArray neighbours = "127.0.7.50 dev lo lladdr 02:00:00:00:00:50 REACHABLE\n"
                                  "127.0.7.5 dev lo lladdr 02:00:00:00:00:05 STALE\n";
    const Case cases[] = {
        { "arp knows it", "127.0.7.5 02:00:00:00:00:aa\n", neighbours, QStringLiteral("127.0.7.5"),
            QStringLiteral("02:00:00:00:00:aa"), false },
        { "from the neighbour table, not the entry of .50", "", neighbours,
            QStringLiteral("127.0.7.5"), QStringLiteral("02:00:00:00:00:05"), true },
        { "nowhere", "", neighbours, QStringLiteral("127.0.7.6"), QString(), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tools.setArp(c.arp);
        tools.setNeighbours(c.neighbours);
        EXPECT_EQ(get_MacAddressforIP(c.address), c.expected);
        EXPECT_EQ(tools.calls(QStringLiteral("ping")), "-w 1 -- " + c.address.toLatin1() + "\n");
        EXPECT_EQ(tools.calls(QStringLiteral("arp")), "-n -a " + c.address.toLatin1() + "\n");
        EXPECT_EQ(tools.calls(QStringLiteral("ip")), c.neighbourTableRead ? "neigh\n" : "");
    }

    // Only an address reaches a tool's command line.
    for (const char *text : { "-f", "", "printer.local", "127.0.7.5;reboot" }) {
        // "-f" would be read as an option, and the last text starts with a valid address, so
        // checking just the beginning would let it through. The empty logs show that ping and arp
        // were not started at all.
        EXPECT_EQ(get_MacAddressforIP(QString::fromLatin1(text)), QString()) << text;
        EXPECT_EQ(tools.calls(QStringLiteral("ping")), QByteArray()) << text;
        EXPECT_EQ(tools.calls(QStringLiteral("arp")), QByteArray()) << text;
    }
}

TEST(KeyedHash, HmacSha256)
{
    // RFC 4231, test case 2.
    EXPECT_EQ(
        computeHmacSha256(QStringLiteral("Jefe"), QStringLiteral("what do ya want for nothing?")),
        QStringLiteral("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
    // HMAC is defined for an empty message too, but here an empty text gives an empty hash, so a
    // missing value stays recognisable as missing.
    EXPECT_EQ(computeHmacSha256(QStringLiteral("Jefe"), QString()), QString());
    EXPECT_EQ(computeHmacSha256(QString(), QString()), QString());

    // The address hash key is a setting; both programs share its default.
    EXPECT_EQ(DeviceSettings::addressHashKey(), "qnz");
    const QString mac = QStringLiteral("02:00:00:00:00:05");
    // Despite its name, computeSha256Hash is the keyed hash under the key currently set, and a
    // changed key takes effect on the next call.
    EXPECT_EQ(computeSha256Hash(mac), computeHmacSha256(QStringLiteral("qnz"), mac));
    ASSERT_TRUE(DeviceSettings::setAddressHashKey("abc"));
    EXPECT_EQ(computeSha256Hash(mac), computeHmacSha256(QStringLiteral("abc"), mac));
    EXPECT_FALSE(DeviceSettings::setAddressHashKey(""));
    // The key outlives this test within the process, so the default is put back for whatever
    // hashes next.
    ASSERT_TRUE(DeviceSettings::setAddressHashKey("qnz"));
}

namespace {

// The server and the printers are started once and shared by the suite, so the queue's address
// carries over from one check to the next unless resetQueue() is called.
class AutoChange : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        cups = new CupsFixture;
        ASSERT_TRUE(cups->isRunning());
        ASSERT_TRUE(cups->addQueue(QStringLiteral("Office"), oldUri));
        const std::pair<const char *, const char *> serials[] = { { "127.0.7.20", "SN-TWENTY" },
            { "127.0.7.21", "SN-TWENTYONE" }, { "127.0.7.22", "" } };
        for (const auto &[address, serial] : serials) {
            auto printer = std::make_unique<sim::SimPrinter>(address);
            printer->status().setSerial(serial);
            ASSERT_TRUE(printer->start());
            printers.push_back(std::move(printer));
        }
    }
    static void TearDownTestSuite()
    {
        // The printers are destroyed before the print server that was started ahead of them.
        printers.clear();
        delete cups;
    }

    static QString queueUri()
    {
        // Zeroed, so a lookup that writes nothing yields an empty string, which differs from any
        // expected address and fails the comparison.
        char uri[256] = {};
        getPrinterDeviceUri("Office", uri);
        return QString::fromUtf8(uri);
    }
    // lpadmin with -p on an existing queue modifies it, so this just sets the device address back
    // to oldUri.
    static void resetQueue()
    {
        runProcess(QStringLiteral("lpadmin"),
            { QStringLiteral("-pOffice"), QStringLiteral("-v") + oldUri });
    }

    // No simulated printer listens at .9, so a queue that still shows this address was not
    // re-pointed.
    static inline const QString oldUri = QStringLiteral("socket://127.0.7.9:9100");
    static CupsFixture *cups;
    static std::vector<std::unique_ptr<sim::SimPrinter>> printers;
};

CupsFixture *AutoChange::cups = nullptr;
std::vector<std::unique_ptr<sim::SimPrinter>> AutoChange::printers;

QString hashed(const char *text)
{
    return computeSha256Hash(QString::fromLatin1(text));
}

} // namespace

TEST_F(AutoChange, QueueFollowsThePrinterOnlyWhenBothHashesMatch)
{
    StandInTools tools;
    tools.setArp("127.0.7.20 02:00:00:00:00:20\n127.0.7.21 02:00:00:00:00:21\n");
    const std::vector<Ipv4Interface> lan { Ipv4Interface::make("lo", "127.0.7.1", 24) };
    const QString model = QStringLiteral("NORVEL Tessiro M3");
    struct Case
    {
        const char *name;
        // The MAC hash comes before the serial hash here, but changeNetworkPrinterAddressOn takes
        // the serial first. Both are strings, so a mix-up would compile.
        QString mac;
        QString serial;
        QString current;
        QString expected;
    };
    // In the third row both hashes belong to real printers, but to different ones, so matching
    // them separately would move the queue. In the last row the queue itself is at .9 while the
    // address passed as current is .20; an unwanted change would therefore be visible.
    const Case cases[] = {
        { "both match the printer at .20", hashed("02:00:00:00:00:20"), hashed("SN-TWENTY"),
            QStringLiteral("127.0.7.9"), QStringLiteral("socket://127.0.7.20:9100") },
        { "MAC of .20, serial of nobody", hashed("02:00:00:00:00:20"), hashed("SN-OTHER"),
            QStringLiteral("127.0.7.9"), oldUri },
        { "serial of .21, MAC of .20", hashed("02:00:00:00:00:20"), hashed("SN-TWENTYONE"),
            QStringLiteral("127.0.7.9"), oldUri },
        { "nothing stored matches nothing", QString(), QString(), QStringLiteral("127.0.7.9"),
            oldUri },
        // Found where the queue already points: nothing to change.
        { "the printer at the current address ends the search", hashed("02:00:00:00:00:20"),
            hashed("SN-TWENTY"), QStringLiteral("127.0.7.20"), oldUri },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the queue at .20; without the reset, the following cases that
        // expect oldUri would fail.
        resetQueue();
        // True does not mean that the queue was changed: it is also expected when no printer
        // matches.
        EXPECT_TRUE(changeNetworkPrinterAddressOn(
            lan, QStringLiteral("Office"), c.serial, c.mac, model, c.current));
        EXPECT_EQ(queueUri(), c.expected);
    }

    // The printer at .22 tells no serial number, and without a MAC address
    // it hashes to nothing on both counts: that must not match an entry
    // whose hashes are empty.
    tools.setArp("");
    resetQueue();
    EXPECT_TRUE(changeNetworkPrinterAddressOn(
        lan, QStringLiteral("Office"), QString(), QString(), model, QStringLiteral("127.0.7.9")));
    EXPECT_EQ(queueUri(), oldUri);

    // An empty queue name, and below an empty model, is refused with false, unlike a search that
    // merely finds nothing.
    EXPECT_FALSE(changeNetworkPrinterAddressOn(lan, QString(), hashed("SN-TWENTY"),
        hashed("02:00:00:00:00:20"), model, QStringLiteral("127.0.7.9")));
    EXPECT_FALSE(changeNetworkPrinterAddressOn(lan, QStringLiteral("Office"), hashed("SN-TWENTY"),
        hashed("02:00:00:00:00:20"), QString(), QStringLiteral("127.0.7.9")));
}
