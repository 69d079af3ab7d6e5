// The address watch over the printer-address file with a scripted view of the
// network: registration, the flags that carry a changed address to the
// panel, the copy of a renamed queue's entry, the panel's read, and flag
// updates from several threads at once.
#include "store/StatusManager.h"

#include "FakeAddressProbe.h"
#include "files/DeviceSettings.h"
#include "files/UIConfig.h"
#include "net/KeyedHash.h"
#include "store/PrinterIpFile.h"
#include "store/SettingsFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString macA = QStringLiteral("02:00:00:00:00:0a");
const QString macB = QStringLiteral("02:00:00:00:00:0b");

// The struct is zeroed first, so fields not set here are empty. snprintf cuts a text that is too
// long and still terminates it.
Printer_struct queue(const char *name, const QString &uri)
{
    Printer_struct p {};
    snprintf(p.name, sizeof p.name, "%s", name);
    snprintf(p.makeAndModel, sizeof p.makeAndModel, "%s", "NORVEL Tessiro M3 Series");
    snprintf(p.deviceUri, sizeof p.deviceUri, "%s", uri.toLatin1().constData());
    return p;
}

QString uriOf(const char *address)
{
    return QStringLiteral("socket://%1:9100").arg(QLatin1String(address));
}

// Reads the file again on each call, so the checks see what reached the disk and not what a
// StatusManager may hold in memory.
SettingsFile::Keys addressFile()
{
    return SettingsFile(UIConfig::print_ipinfo_file, IniText::Codec::Utf8).read();
}

// Looks a key up in the queue's own group, for example printer/ipv4/Office/vopflag. Qt compares
// null and empty strings as equal, so a check against QString() passes for a missing key as well
// as for an empty value.
QString stored(const char *queue, const char *key)
{
    return addressFile().value(
        QStringLiteral("printer/ipv4/%1/%2").arg(QLatin1String(queue), QLatin1String(key)));
}

class AddressWatchTest : public ::testing::Test
{
protected:
    // All three addresses answer as the same device, so a queue that moves between them still
    // names the same printer. Without the unlink, entries of an earlier test would count as
    // registered.
    void SetUp() override
    {
        ::unlink(UIConfig::print_ipinfo_file);
        for (const char *address : { "127.0.7.5", "127.0.7.6", "127.0.7.7" })
            probe.place(QLatin1String(address), { macA, QStringLiteral("SN-A") });
    }
    // As a fixture member it outlives the store that a test body builds on it, and a test can
    // change the scripted network between two checks.
    FakeAddressProbe probe;
};

} // namespace

// In these steps a forced check sets vopflag, and a last request or a changed address clears it. A
// changed address sets vopnotice; the next forced check returns 1 for it and clears it. Each step
// starts from the flags and the network the previous one left, so the steps cannot be reordered or
// run alone.
TEST_F(AddressWatchTest, FlagsCarryAChangedAddressToThePanelOnce)
{
    StatusManager store(probe);
    // The script prepares the network before the check; address, forced and last go into the
    // check; the remaining fields are what it must return, store and search for.
    struct Step
    {
        const char *name;
        std::function<void()> script;
        const char *address;
        bool forced;
        bool last;
        int result;
        const char *vopflag;
        const char *vopnotice;
        int searches;
    };
    const Step steps[] = {
        { "a first check registers the printer", [] {}, "127.0.7.5", false, false, 0, "false",
            "false", 0 },
        { "the panel asks; the printer is at home", [] {}, "127.0.7.5", true, false, 0, "true",
            "false", 0 },
        { "the queue prints but the printer is gone: search",
            [&] {
                // The search comes with vopflag still true from the step before, the queue
                // printing and its address silent. Both changes made here stay in force for the
                // next step.
                probe.remove(QStringLiteral("127.0.7.5"));
                probe.setPrinting(QStringLiteral("Office"), true);
            },
            "127.0.7.5", false, false, 0, "true", "false", 1 },
        { "another device answers there: search",
            [&] {
                // The address answers again, but with a MAC and serial other than the registered
                // ones, while the queue is still printing. An answer alone must not pass for the
                // printer being at home.
                probe.place(QStringLiteral("127.0.7.5"), { macB, QStringLiteral("SN-B") });
            },
            "127.0.7.5", false, false, 0, "true", "false", 1 },
        { "the queue names the new address: news",
            [&] { probe.setPrinting(QStringLiteral("Office"), false); }, "127.0.7.6", false, false,
            1, "false", "true", 0 },
        { "the panel's request reads the news", [] {}, "127.0.7.6", true, false, 1, "true", "false",
            0 },
        { "and the next one reads nothing", [] {}, "127.0.7.6", true, false, 0, "true", "false",
            0 },
        { "the last request disarms", [] {}, "127.0.7.6", true, true, 0, "false", "false", 0 },
        { "asked again", [] {}, "127.0.7.6", true, false, 0, "true", "false", 0 },
        { "moved again: news", [] {}, "127.0.7.7", false, false, 1, "false", "true", 0 },
        { "same address unforced leaves the news", [] {}, "127.0.7.7", false, false, 0, "false",
            "true", 0 },
        { "a last request still reads it, and disarms", [] {}, "127.0.7.7", true, true, 1, "false",
            "false", 0 },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.script();
        Printer_struct printer = queue("Office", uriOf(step.address));
        EXPECT_EQ(store.checkPrinterIp(&printer, step.forced, step.last), step.result);
        EXPECT_EQ(stored("Office", "ip"), QLatin1String(step.address));
        EXPECT_EQ(stored("Office", "vopflag"), QLatin1String(step.vopflag));
        EXPECT_EQ(stored("Office", "vopnotice"), QLatin1String(step.vopnotice));
        // Taking the list in each step keeps the counts apart: the two search steps in a row
        // expect 1 and 1, not 1 and 2.
        const QList<FakeAddressProbe::Search> searches = probe.takeSearches();
        ASSERT_EQ(searches.size(), step.searches);
        for (const FakeAddressProbe::Search &search : searches) {
            EXPECT_EQ(search.queue, QStringLiteral("Office"));
            EXPECT_EQ(search.macHash, computeSha256Hash(macA));
            EXPECT_EQ(search.snHash, computeSha256Hash(QStringLiteral("SN-A")));
            // The search gets the model without its last word: "NORVEL Tessiro M3 Series" becomes
            // "NORVEL Tessiro M3".
            EXPECT_EQ(search.model, QStringLiteral("NORVEL Tessiro M3"));
            EXPECT_EQ(search.currentAddress, QLatin1String(step.address));
        }
    }
    // Registered once, with hashes only.
    EXPECT_EQ(stored("Office", "macStr"), computeSha256Hash(macA));
    EXPECT_EQ(stored("Office", "snStr"), computeSha256Hash(QStringLiteral("SN-A")));
    EXPECT_EQ(stored("Office", "flag"), QStringLiteral("false"));
    EXPECT_EQ(stored("Office", "deviceUri"), uriOf("127.0.7.5"));
    QFile file(QString::fromLatin1(UIConfig::print_ipinfo_file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("SN-A"));
}

// An entry needs a network host, an answer to ping, a plausible MAC and a serial number. Each case
// lacks one of these, and even a forced check must then return 0 and store nothing.
TEST_F(AddressWatchTest, PrintersThatCannotBeRegisteredWriteNothing)
{
    StatusManager store(probe);
    struct Case
    {
        const char *name;
        Printer_struct printer;
        FakeAddressProbe::Device device;
    };
    const Case cases[] = {
        { "a USB queue", queue("Usb", QStringLiteral("usb://NORVEL/Tessiro%20M3")), {} },
        { "no host in the URI", queue("NoHost", QStringLiteral("file:/dev/null")), {} },
        { "no answer to ping", queue("Silent", uriOf("127.0.7.9")),
            { macA, QStringLiteral("SN"), false } },
        { "no MAC address", queue("NoMac", uriOf("127.0.7.9")),
            { QString(), QStringLiteral("SN") } },
        { "arp's complaint instead of a MAC", queue("Complaint", uriOf("127.0.7.9")),
            { QStringLiteral("entries"), QStringLiteral("SN") } },
        { "no serial number", queue("NoSerial", uriOf("127.0.7.9")), { macA, QString() } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        probe.place(QStringLiteral("127.0.7.9"), c.device);
        Printer_struct printer = c.printer;
        EXPECT_EQ(store.checkPrinterIp(&printer, true, false), 0);
        // SetUp removed the file, so its absence here shows that neither this case nor an earlier
        // one wrote an entry.
        EXPECT_FALSE(QFile::exists(QString::fromLatin1(UIConfig::print_ipinfo_file)));
        EXPECT_TRUE(probe.takeSearches().isEmpty());
    }
    EXPECT_EQ(store.checkPrinterIp(nullptr, true, false), 0);
    Printer_struct empty {};
    EXPECT_EQ(store.checkPrinterIp(&empty, true, false), 0);
    // A USB queue asks nothing of the network.
    probe.takeCalls();
    // The log was emptied just above, so what is checked below comes from this one queue and not
    // from the cases in the loop.
    Printer_struct usb = cases[0].printer;
    store.checkPrinterIp(&usb, true, false);
    EXPECT_TRUE(probe.takeCalls().isEmpty());
}

// getPrinterIpInfo can serve a queue without an entry from another queue's entry for the same
// address, provided the device there still has the stored MAC. Otherwise it returns false and the
// next check registers the queue from scratch.
TEST_F(AddressWatchTest, RenamedQueueInheritsTheEntryOnlyFromTheSamePrinter)
{
    StatusManager store(probe);
    Printer_struct old = queue("Old", uriOf("127.0.7.5"));
    ASSERT_EQ(store.checkPrinterIp(&old, false, false), 0);

    // The same printer answers at the address: the entry is copied.
    PrinterIpInfo info;
    // Registering Old had to ask for the serial number. Dropping those calls lets the check below
    // cover the lookup alone.
    probe.takeCalls();
    ASSERT_TRUE(store.getPrinterIpInfo(QStringLiteral("New"), QStringLiteral("127.0.7.5"), info));
    EXPECT_EQ(info.name, QStringLiteral("New"));
    EXPECT_EQ(info.macStr, computeSha256Hash(macA));
    EXPECT_EQ(stored("New", "printerName"), QStringLiteral("New"));
    EXPECT_EQ(stored("New", "snStr"), computeSha256Hash(QStringLiteral("SN-A")));
    // With no serial query made, the snStr checked above must have come from Old's entry.
    EXPECT_FALSE(probe.takeCalls().contains(QStringLiteral("serial 127.0.7.5")));

    // Another device took the address over: no copy, a fresh registration.
    probe.place(QStringLiteral("127.0.7.5"), { macB, QStringLiteral("SN-B") });
    EXPECT_FALSE(
        store.getPrinterIpInfo(QStringLiteral("Newer"), QStringLiteral("127.0.7.5"), info));
    EXPECT_EQ(stored("Newer", "name"), QString());
    Printer_struct newer = queue("Newer", uriOf("127.0.7.5"));
    EXPECT_EQ(store.checkPrinterIp(&newer, false, false), 0);
    EXPECT_EQ(stored("Newer", "macStr"), computeSha256Hash(macB));
    EXPECT_EQ(stored("Newer", "snStr"), computeSha256Hash(QStringLiteral("SN-B")));
    // printerName is filled when an entry is copied and stays empty after a fresh registration,
    // which tells the two apart.
    EXPECT_EQ(stored("Newer", "printerName"), QString());

    // A forced first check of a new queue compares with what it just stored.
    Printer_struct fresh = queue("Fresh", uriOf("127.0.7.6"));
    EXPECT_EQ(store.checkPrinterIp(&fresh, true, false), 0);
    // The searches were not taken earlier in this test, so this covers the checks of Old and Newer
    // as well.
    EXPECT_TRUE(probe.takeSearches().isEmpty());
}

// The queues share one file, so an update that writes back stale contents would undo another
// thread's change. Each thread writes to its own queue, which makes the expected final address of
// each one certain.
TEST_F(AddressWatchTest, FlagUpdatesOfSeveralThreadsAreNotLost)
{
    StatusManager store(probe);
    constexpr int threads = 4;
    constexpr int rounds = 60;
    for (int t = 0; t < threads; ++t) {
        Printer_struct printer = queue(("Q" + std::to_string(t)).c_str(), uriOf("127.0.7.5"));
        // Queues are registered before the threads start, because a flag update for an unknown
        // queue is refused, as the end of this test shows.
        ASSERT_EQ(store.checkPrinterIp(&printer, false, false), 0);
    }
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([t] {
            // Each thread has its own manager, so a lock held inside one object would not be
            // enough to keep the updates apart.
            StatusManager own;
            const QString name = QStringLiteral("Q%1").arg(t);
            for (int round = 0; round < rounds; ++round) {
                bool notice = false;
                own.updatePrinterIpFlags(
                    name, QStringLiteral("127.0.%1.%2").arg(t).arg(round), false, notice, false);
            }
        });
    }
    for (std::thread &thread : running)
        thread.join();
    for (int t = 0; t < threads; ++t) {
        // The last round must be the one that stays: for Q2 that is 127.0.2.59.
        EXPECT_EQ(stored(("Q" + std::to_string(t)).c_str(), "ip"),
            QStringLiteral("127.0.%1.%2").arg(t).arg(rounds - 1));
    }
    // Starts as true so that a refused update which touched the caller's value would show.
    bool notice = true;
    EXPECT_FALSE(store.updatePrinterIpFlags(
        QStringLiteral("Unknown"), QStringLiteral("127.0.7.5"), true, notice, false));
    EXPECT_TRUE(notice);
}

// The panel takes an address from the file only if the file's owner and mode rule out a change by
// other users; otherwise it gets an empty string, the same as for an unknown queue.
TEST_F(AddressWatchTest, PanelBelievesOnlyTheServicesFile)
{
    StatusManager store(probe);
    Printer_struct office = queue("Office", uriOf("127.0.7.5"));
    ASSERT_EQ(store.checkPrinterIp(&office, false, false), 0);
    EXPECT_EQ(PrinterIpFile::storedAddress(QStringLiteral("Office")), QStringLiteral("127.0.7.5"));
    EXPECT_EQ(PrinterIpFile::storedAddress(QStringLiteral("Other")), QString());

    ::chmod(UIConfig::print_ipinfo_file, 0666);
    EXPECT_EQ(PrinterIpFile::storedAddress(QStringLiteral("Office")), QString());
    ::chmod(UIConfig::print_ipinfo_file, 0644);
    ::chown(UIConfig::print_ipinfo_file, 65534, 65534);
    // The mode is back to 0644, so the foreign owner alone is the reason for the refusal here.
    EXPECT_EQ(PrinterIpFile::storedAddress(QStringLiteral("Office")), QString());
    EXPECT_TRUE(StatusManager::claimStateFiles());
    // Claiming the files must not make the address believable again, since it was in the file
    // while another user owned it.
    EXPECT_EQ(PrinterIpFile::storedAddress(QStringLiteral("Office")), QString());

    // A group with an address but no name is no entry.
    ASSERT_TRUE(SettingsFile(UIConfig::print_ipinfo_file, IniText::Codec::Utf8)
                    .write({ { QStringLiteral("printer/ipv4/Office/ip"), "127.0.7.5" } }));
    EXPECT_EQ(PrinterIpFile::storedAddress(QStringLiteral("Office")), QString());
}

// A service that runs as a user of its own (named in the settings file both
// programs read) writes files the panel must believe; before it is named
// there, that user is just another user.
TEST_F(AddressWatchTest, PanelBelievesTheServicesOwnUser)
{
    StatusManager store(probe);
    Printer_struct office = queue("Office", uriOf("127.0.7.5"));
    ASSERT_EQ(store.checkPrinterIp(&office, false, false), 0);
    // Giving a file away needs root rights. If it fails, the test stops, because the checks below
    // would then look at a file with the wrong owner.
    ASSERT_EQ(::chown(UIConfig::print_ipinfo_file, 65534, 65534), 0);
    EXPECT_EQ(PrinterIpFile::storedAddress(QStringLiteral("Office")), QString());

    std::ofstream("/tmp/device.ini") << "[service]\nuser=nobody\n";
    ASSERT_TRUE(DeviceSettings::load(QStringLiteral("/tmp/device.ini")));
    EXPECT_EQ(DeviceSettings::serviceUser(), "nobody");
    // The file has not changed since the refusal above; naming its owner in the settings is what
    // makes it believed. This relies on nobody having the number 65534 on the test system.
    EXPECT_EQ(PrinterIpFile::storedAddress(QStringLiteral("Office")), QStringLiteral("127.0.7.5"));
    EXPECT_TRUE(SettingsFile(UIConfig::print_ipinfo_file, IniText::Codec::Utf8).isTrusted());

    // By number as well; a name the system does not know trusts root alone.
    ASSERT_TRUE(DeviceSettings::setServiceUser("65534"));
    EXPECT_TRUE(DeviceSettings::isServiceOwner(65534));
    ASSERT_TRUE(DeviceSettings::setServiceUser("no-such-user-here"));
    EXPECT_FALSE(DeviceSettings::isServiceOwner(65534));
    // Root stays accepted whatever user is configured, so an unknown name narrows the trust and
    // does not remove it.
    EXPECT_TRUE(DeviceSettings::isServiceOwner(0));
    EXPECT_EQ(PrinterIpFile::storedAddress(QStringLiteral("Office")), QString());
    // The setting is shared by the whole process, so it must not stay on the unknown name for
    // later tests.
    ASSERT_TRUE(DeviceSettings::setServiceUser("root"));
}
