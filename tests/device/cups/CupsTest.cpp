// The CUPS layer against a private cupsd with queues made by lpadmin. Jobs to
// 127.0.0.5:9100 stay "processing": the printer there never finishes one.
#include "cups/CupsQueueTools.h"
#include "cups/HostShell.h"
#include "support/CupsFixture.h"
#include "cups/CupsPrinters.h"
#include "support/HoldingPrinter.h"
#include "cups/ProcessRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <string>
#include <vector>

namespace {

// Sets up ten queues on a private scheduler, gives four of them a job that never ends, and checks
// what the printer, job and queue calls report against that known state. The four share the
// address below, so it is the busy one and the others are idle. The tests share one scheduler and
// run in the order they are written: the early ones read the queues as set up, a later one
// repoints three of them, and the last stops the scheduler. A separate test with its own scheduler
// covers refused changes.
const QString held = QStringLiteral("socket://127.0.0.5:9100");
// ${IFS} gives a shell its whitespace without a literal space, which a queue name cannot hold. The
// part before the semicolon is also the name of an idle queue, so a name cut there would give the
// wrong answer instead of going unnoticed.
const char *const hostileName = "a;touch${IFS}x";

// Copies each record into a vector through the user pointer, as a lambda passed as a plain
// function pointer cannot capture. The callback returns 0 once stopAfter records are held; with
// the default 0 it never does, because the size is at least 1 after the first push.
std::vector<Printer_struct> collect(int (*enumerate)(PrinterCallback, void *), int stopAfter = 0)
{
    struct Seen
    {
        std::vector<Printer_struct> printers;
        int stopAfter;
    } seen { {}, stopAfter };
    enumerate(
        [](void *user, Printer_struct *printer) {
            Seen *s = static_cast<Seen *>(user);
            s->printers.push_back(*printer);
            return static_cast<int>(s->printers.size()) == s->stopAfter ? 0 : 1;
        },
        &seen);
    return seen.printers;
}

// Reads the scheduler's own view, independent of the calls under test. LC_ALL=C keeps the output
// untranslated, since the tests search it for English phrases.
QByteArray lpstat(const QStringList &arguments)
{
    return runProcess(
        QStringLiteral("lpstat"), arguments, { 10000, { QStringLiteral("LC_ALL=C") }, -1 })
        .output;
}

// Tests the condition before the clock, so one that already holds returns without sleeping. The
// limit is checked between polls and can be overrun by a poll.
template <typename Ready> bool waitFor(Ready ready, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// One scheduler for the whole file, as a program has one: queues with and
// without jobs, hostile and non-ASCII names, a second model, a link-local printer.
class Cups : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        cups = new CupsFixture;
        printer = new HoldingPrinter;
        ASSERT_TRUE(cups->isRunning());
        ASSERT_TRUE(printer->isListening());
        // Before any queue exists: "no queues" is no reason to call anything busy.
        EXPECT_FALSE(isPrinterBusy("socket://127.0.0.5:9100"));

        const std::vector<std::pair<QString, QString>> queues {
            { QStringLiteral("Office"), QStringLiteral("socket://127.0.0.7:9100") },
            { QStringLiteral("Prefix"), QStringLiteral("socket://127.0.0.8:9100") },
            { QStringLiteral("Prefix-Long"), held },
            { QStringLiteral("a"), QStringLiteral("socket://127.0.0.9:9100") },
            { QString::fromUtf8(hostileName), held },
            { QStringLiteral("-dash"), held },
            { QStringLiteral("Bü"), QStringLiteral("socket://127.0.0.10:9100") },
            { QStringLiteral("Büro"), held },
            { QStringLiteral("LinkLocal"), QStringLiteral("socket://[FE80::1]:9100") },
        };
        for (const auto &[name, uri] : queues)
            ASSERT_TRUE(cups->addQueue(name, uri)) << name.toStdString();
        ASSERT_TRUE(cups->addQueue(QStringLiteral("OtherMake"), QStringLiteral("usb://Other/Model"),
            CupsFixture::Driver::Raw));
        // The result is not checked here; the enumeration test notices if Office did not become
        // the default.
        runProcess(QStringLiteral("lpadmin"), { QStringLiteral("-dOffice") });

        for (const char *name : { "Prefix-Long", hostileName, "-dash", "Büro" })
            ASSERT_TRUE(cups->submitJob(QString::fromUtf8(name), "job data\n")) << name;
        // One job on each of four queues makes four connections. Going on earlier would let tests
        // look at queues whose job has not reached the printer yet.
        ASSERT_TRUE(waitFor([] { return printer->connections() == 4; }));
    }

    static void TearDownTestSuite()
    {
        delete cups;
        delete printer;
    }

    // Shared by all tests of the suite, so a change one test makes to a queue is seen by those
    // after it.
    static CupsFixture *cups;
    static HoldingPrinter *printer;
};

CupsFixture *Cups::cups = nullptr;
HoldingPrinter *Cups::printer = nullptr;

} // namespace

TEST_F(Cups, EnumerationFillsRecordsAndFilters)
{
    const std::vector<Printer_struct> all = collect(enumAllPrinters);
    std::map<std::string, Printer_struct> byName;
    for (const Printer_struct &p : all)
        byName[p.name] = p;
    // Counted on the vector, not the map, which would hide a queue listed twice: nine queues from
    // the table plus OtherMake.
    ASSERT_EQ(all.size(), 10u);
    const Printer_struct &office = byName["Office"];
    EXPECT_STREQ(office.makeAndModel, CupsFixture::nickName);
    EXPECT_STREQ(office.deviceUri, "socket://127.0.0.7:9100");
    EXPECT_TRUE(office.isDefault);
    EXPECT_FALSE(byName["Prefix"].isDefault);
    EXPECT_STREQ(byName["Büro"].name, "Büro");
    EXPECT_STREQ(byName["OtherMake"].deviceUri, "usb://Other/Model");
    EXPECT_STREQ(getCupsDefault(), "Office");

    // The other make and the IPv6 link-local printer are not ours to show.
    std::vector<std::string> supported;
    for (const Printer_struct &p : collect(enumSupportedPrinters))
        supported.push_back(p.name);
    EXPECT_EQ(supported.size(), 8u);
    for (const char *dropped : { "OtherMake", "LinkLocal" })
        EXPECT_EQ(std::count(supported.begin(), supported.end(), dropped), 0) << dropped;

    EXPECT_EQ(collect(enumAllPrinters, 1).size(), 1u) << "a callback returning 0 stops the walk";
    EXPECT_EQ(enumCupsPrinters(nullptr, nullptr), -2);

    // Zeroed so that the comparison below reads a terminated string even if the call writes
    // nothing.
    char text[256] = {};
    EXPECT_EQ(getPrinterDeviceUri("Büro", text), 0);
    EXPECT_STREQ(text, "socket://127.0.0.5:9100");
}

TEST_F(Cups, PrintingTableWithHostileAndNonAsciiNames)
{
    // A shell would have run "touch x" for the hostile name, here in the cwd.
    QTemporaryDir cwd(QStringLiteral("/tmp/cwd.XXXXXX"));
    // The working directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    const QString before = QDir::currentPath();
    QDir::setCurrent(cwd.path());

    // Idle queues whose names begin a busy one's name (Prefix, a, Bü) catch matching by prefix
    // alone.
    const std::vector<std::pair<const char *, bool>> table {
        { "Prefix-Long", true },
        { "Prefix", false }, // "Prefix-Long-3" is not a job of "Prefix"
        { hostileName, true },
        { "a", false },
        { "-dash", true },
        { "Büro", true }, // lpstat shows "B%C3%BCro-6"
        { "Bü", false },
        { "Office", false },
        { "NoSuchQueue", false },
        { "", false },
    };
    for (const auto &[name, printing] : table)
        EXPECT_EQ(printer_is_printing(name), printing) << name;
    EXPECT_FALSE(printer_is_printing(nullptr));
    // lpstat's complaint about the unknown queue went to the service log.
    QFile log(QStringLiteral("/tmp/qnzel4qservice.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("NoSuchQueue"));

    // The path is relative, so this must come before the old directory is restored.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));
    QDir::setCurrent(before);
}

TEST_F(Cups, BusyAndStateFollowTheScheduler)
{
    // Setup saw the connections at the printer's end; the scheduler's reported state may lag
    // behind, hence the wait before the exact checks below.
    ASSERT_TRUE(waitFor([] { return isPrinterBusy("socket://127.0.0.5:9100"); }));
    EXPECT_FALSE(isPrinterBusy("socket://127.0.0.7:9100")) << "Office is idle";
    EXPECT_FALSE(isPrinterBusy("socket://127.0.0.99:9100")) << "no queue uses it";
    EXPECT_FALSE(isPrinterBusy(nullptr));
    // 4 is a queue working on a job, 3 an idle one, and 0 means that no queue has the address.
    EXPECT_EQ(getPrinterState("socket://127.0.0.5:9100", "Prefix-Long"), 4);
    EXPECT_EQ(getPrinterState("socket://127.0.0.7:9100", "Office"), 3);
    EXPECT_EQ(getPrinterState("socket://127.0.0.99:9100", nullptr), 0);
}

TEST_F(Cups, JobsOfOneQueueAndOfAll)
{
    std::vector<JobInfo_struct> jobs;
    // Returns nothing, so unlike the printer callback it cannot end the walk early.
    auto keep = [](void *user, JobInfo_struct *job) {
        static_cast<std::vector<JobInfo_struct> *>(user)->push_back(*job);
    };
    EXPECT_EQ(getJobs(keep, &jobs, "Prefix-Long", nullptr), 0);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_STREQ(jobs[0].queue, "Prefix-Long");
    EXPECT_GT(jobs[0].jobId, 0);
    EXPECT_EQ(jobs[0].jobState, 5); // processing
    EXPECT_GT(jobs[0].creationTime, 0);
    EXPECT_NE(jobs[0].creationTimeText[0], '\0');

    jobs.clear();
    // A null queue name asks for every queue: one unfinished job on each of the four held ones.
    EXPECT_EQ(getPrinterJobs(keep, &jobs, nullptr, "not-completed"), 0);
    EXPECT_EQ(jobs.size(), 4u);
}

TEST_F(Cups, SetPrinterSocketUriRepointsTheQueue)
{
    QTemporaryDir cwd(QStringLiteral("/tmp/cwd.XXXXXX"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(cwd.path());

    // The last argument picks the address family, true for IPv4 and false for IPv6. 1 means the
    // change was made, 0 that it was not.
    EXPECT_EQ(setPrinterSocketUri("Office", "127.0.0.20", nullptr, true), 1);
    // The newline in the searched text pins the end of the URI, so extra characters after the port
    // would fail the check.
    EXPECT_NE(
        lpstat({ QStringLiteral("-v") }).indexOf("device for Office: socket://127.0.0.20:9100\n"),
        -1);
    EXPECT_NE(lpstat({ QStringLiteral("-l"), QStringLiteral("-pOffice") })
                  .indexOf("Location: 127.0.0.20"),
        -1);

    // The address is stored in normal form: FE80:0:0::2 becomes fe80::2, in brackets to keep its
    // colons apart from the port's.
    EXPECT_EQ(setPrinterSocketUri("a", "FE80:0:0::2", nullptr, false), 1);
    EXPECT_NE(
        lpstat({ QStringLiteral("-v") }).indexOf("device for a: socket://[fe80::2]:9100\n"), -1);

    EXPECT_EQ(setPrinterSocketUri(hostileName, "127.0.0.3", nullptr, true), 1);
    EXPECT_NE(lpstat({ QStringLiteral("-v") })
                  .indexOf(QByteArray("device for ") + hostileName + ": socket://127.0.0.3:9100\n"),
        -1);

    // Nothing that is not an address of the asked kind reaches lpadmin.
    for (const char *address :
        { "127.0.0.4 -E", "127.0.0.4;reboot", "printer.example", "::1", "", "127.0.0" })
        EXPECT_EQ(setPrinterSocketUri("Prefix", address, nullptr, true), 0) << address;
    // A valid IPv4 address, refused because IPv6 was asked for.
    EXPECT_EQ(setPrinterSocketUri("Prefix", "127.0.0.15", nullptr, false), 0);
    EXPECT_EQ(setPrinterSocketUri("", "127.0.0.15", nullptr, true), 0);
    // Prefix still has its address from setup, so none of the refused calls above changed it.
    EXPECT_NE(
        lpstat({ QStringLiteral("-v") }).indexOf("device for Prefix: socket://127.0.0.8:9100\n"),
        -1);

    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));
    QDir::setCurrent(before);
}

TEST_F(Cups, DnssdResolverPassesOtherUrisThrough)
{
    char resolved[256];
    EXPECT_EQ(resolveDnssdUri("socket://127.0.0.5:9100", resolved, sizeof resolved), 0);
    EXPECT_STREQ(resolved, "socket://127.0.0.5:9100");
    // No room for the result is an error even for a URI that needs no resolving.
    EXPECT_EQ(resolveDnssdUri("socket://127.0.0.5:9100", nullptr, 0), -1);
    EXPECT_EQ(resolveDnssdUri(nullptr, resolved, sizeof resolved), -1);
}

TEST_F(Cups, RunCommandFirstLineOrAll)
{
    // The doubled backslash leaves \n for printf to turn into a newline. The first line keeps its
    // newline.
    EXPECT_EQ(run_command(QStringLiteral("printf 'one\\ntwo\\n'"), false), QStringLiteral("one\n"));
    EXPECT_EQ(
        run_command(QStringLiteral("printf 'one\\ntwo\\n'"), true), QStringLiteral("one\ntwo\n"));
}

// Last: it stops the scheduler.
TEST_F(Cups, ZzSchedulerGoneMeansBusy)
{
    cups->stop();
    // The same unused address was not busy while the scheduler ran; with no answer to be had, it
    // counts as busy, and its state is 1 instead of 0.
    EXPECT_TRUE(isPrinterBusy("socket://127.0.0.99:9100"));
    EXPECT_EQ(getPrinterState("socket://127.0.0.99:9100", nullptr), 1);
    std::vector<Printer_struct> none = collect(enumAllPrinters);
    EXPECT_TRUE(none.empty());
}

// A change lpadmin could not make is never reported as made: the scheduler
// refusing it (a user outside the lpadmin group), and no scheduler at all.
TEST(CupsRefusing, SetPrinterSocketUriReportsARefusal)
{
    CupsFixture cups;
    ASSERT_TRUE(cups.isRunning());
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Office"), QStringLiteral("socket://127.0.0.7:9100")));
    // The queue has to be added before this, while changes are still accepted.
    ASSERT_TRUE(cups.restartRefusingChanges());
    EXPECT_EQ(setPrinterSocketUri("Office", "127.0.0.20", nullptr, true), 0);
    // An answer here also shows that the scheduler is running, so the 0 above came from its
    // refusal and not from its absence.
    EXPECT_NE(
        lpstat({ QStringLiteral("-v") }).indexOf("device for Office: socket://127.0.0.7:9100\n"),
        -1);

    cups.stop();
    EXPECT_EQ(setPrinterSocketUri("Office", "127.0.0.20", nullptr, true), 0);
}
