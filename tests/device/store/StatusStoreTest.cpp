// The status store: what a save puts in the status file and a read gives
// back, the watched-printer list, the status lock (never skipped, not held
// while addresses are checked), planted files, and four programs saving at
// once. The status file and its lock are the real paths in the test's /tmp.
#include "store/StatusManager.h"

#include "FakeAddressProbe.h"
#include "files/FileLocker.h"
#include "files/UIConfig.h"
#include "store/PrinterIpFile.h"
#include "store/SettingsFile.h"
#include "store/StatusFile.h"
#include "support/TreeProgram.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The lock path is tried both as a directory and as a file, because one test puts a directory
// there. Calls that find nothing to remove fail without effect.
void clearFiles()
{
    ::unlink(UIConfig::status_file);
    ::unlink(UIConfig::print_ipinfo_file);
    ::rmdir(UIConfig::status_lock_file);
    ::unlink(UIConfig::status_lock_file);
}

Printer_struct printer(
    const char *name, const char *uri, const char *makeAndModel = "NORVEL Tessiro M3 Series")
{
    // Zeroing first leaves the fields not set here at 0 or empty, and snprintf cuts text that is
    // too long while still ending it with a terminator.
    Printer_struct p {};
    snprintf(p.name, sizeof p.name, "%s", name);
    snprintf(p.makeAndModel, sizeof p.makeAndModel, "%s", makeAndModel);
    snprintf(p.deviceUri, sizeof p.deviceUri, "%s", uri);
    return p;
}

PrinterInfo_struct info(const char *name, int status, int toner)
{
    PrinterInfo_struct i {};
    i.printer = printer(name, "socket://127.0.7.5:9100");
    snprintf(i.printer.connectTo, sizeof i.printer.connectTo, "%s", "127.0.7.5");
    i.printer.isDefault = true;
    i.printer.status = status;
    // Filled by position, so the order must follow the struct's fields. The toner value appears
    // twice because the round trip checks both TonelStatusLevelK and drum against it; the 3 comes
    // back as PrinterStatus and the 8 as job.
    i.status = { 3, 1, 255, 255, 255, toner, 9, 4, 5, 6, 1, 2, 77, 8, toner };
    return i;
}

// Reads the file through Qt instead of the store, so a mistake made the same way in the store's
// writing and reading would still show.
QString settingsValue(const QString &key)
{
    return QSettings(QString::fromLatin1(UIConfig::status_file), QSettings::IniFormat)
        .value(key)
        .toString();
}

// Clearing before each test as well as after it keeps out files left by a run that was stopped
// halfway. The probe belongs to the fixture and so outlives the stores made in the test bodies.
class StatusStore : public ::testing::Test
{
protected:
    void SetUp() override { clearFiles(); }
    void TearDown() override { clearFiles(); }
    FakeAddressProbe probe;
};

} // namespace

TEST_F(StatusStore, PrinterInfoRoundTrip)
{
    StatusManager store(probe);
    std::string umlauts;
    for (int i = 0; i < 150; ++i)
        umlauts += "\xc3\xbc"; // 300 bytes of "ü"
    struct Case
    {
        const char *name;
        // Saved in turn under the first one's name; the fields below describe the record after the
        // last save. The second saves carry toner 10, so reading 80 shows that the earlier level
        // was kept.
        std::vector<PrinterInfo_struct> saves;
        int status;
        bool connected;
        int printerStatus;
        int tonerK;
        std::string makeAndModel;
    };
    PrinterInfo_struct unicode = info("B\xc3\xbcro Drucker;=,%", 0, 60);
    // Copies 256 bytes, which is 128 characters and no terminator. Reading back needs one byte for
    // the terminator, and the 255 left would end in the middle of the last character, so 254 bytes
    // are expected.
    memcpy(unicode.printer.makeAndModel, umlauts.data(), sizeof unicode.printer.makeAndModel);
    // In the busy scanning case 106 does not come back as the printer's status: that reads 0 with
    // isConnected set, and 106 turns up in PrinterStatus. With status 3 it is the other way round:
    // the printer's status becomes 3 and the stored PrinterStatus stays.
    const Case cases[] = {
        { "ready printer", { info("Office", 0, 80) }, 0, false, 3, 80, "NORVEL Tessiro M3 Series" },
        { "an unreadable printer keeps the last status",
            { info("Office", 0, 80), info("Office", 3, 10) }, 3, false, 3, 80,
            "NORVEL Tessiro M3 Series" },
        { "a USB printer busy scanning", { info("Office", 0, 80), info("Office", 106, 10) }, 0,
            true, 106, 80, "NORVEL Tessiro M3 Series" },
        // 256 bytes of two-byte characters without a terminator: read back
        // as 127 whole characters.
        { "full field of non-ASCII", { unicode }, 0, false, 3, 60, umlauts.substr(0, 254) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearFiles();
        // Each entry is copied because the save takes a pointer to a struct it may change, while
        // the case table is const.
        for (PrinterInfo_struct save : c.saves)
            ASSERT_EQ(store.savePrinterInfoToFile(c.saves.front().printer.name, &save), 0);
        PrinterInfo_struct read;
        // The pattern makes a field that the read leaves alone recognisable: an untouched int
        // shows as 0x5a5a5a5a, where zeroed memory could pass for a stored 0.
        memset(&read, 0x5a, sizeof read);
        ASSERT_EQ(store.getPrinterInfoFromFile(c.saves.front().printer.name, &read), 0);
        EXPECT_STREQ(read.printer.name, c.saves.front().printer.name);
        EXPECT_EQ(std::string(read.printer.makeAndModel), c.makeAndModel);
        EXPECT_STREQ(read.printer.deviceUri, "socket://127.0.7.5:9100");
        EXPECT_STREQ(read.printer.connectTo, "127.0.7.5");
        EXPECT_TRUE(read.printer.isDefault);
        EXPECT_EQ(read.printer.isConnected, c.connected);
        EXPECT_EQ(read.printer.status, c.status);
        EXPECT_EQ(read.status.PrinterStatus, c.printerStatus);
        EXPECT_EQ(read.status.TonelStatusLevelK, c.tonerK);
        EXPECT_EQ(read.status.drum, c.tonerK);
        EXPECT_EQ(read.status.job, 8);
        // Not stored: they keep what the caller had.
        EXPECT_EQ(read.status.ErrorCodeGroup, 0x5a5a5a5a);
        EXPECT_EQ(read.status.spare, 0x5a5a5a5a);
    }

    // What Qt's settings class sees.
    EXPECT_EQ(settingsValue(QStringLiteral("printer/info/B\u00fcro Drucker;=,%/printer/name")),
        QStringLiteral("B\u00fcro Drucker;=,%"));

    PrinterInfo_struct untouched;
    memset(&untouched, 0x5a, sizeof untouched);
    PrinterInfo_struct read = untouched;
    EXPECT_EQ(store.getPrinterInfoFromFile("Never Saved", &read), -1);
    // Not one byte written, padding included.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(memcmp(&read, &untouched, sizeof read), 0);
    EXPECT_EQ(store.getPrinterInfoFromFile("Office", nullptr), -1);
    EXPECT_EQ(store.getPrinterInfoFromFile(nullptr, &read), -1);
    EXPECT_EQ(store.savePrinterInfoToFile("Office", nullptr), -1);
    EXPECT_EQ(store.savePrinterInfoToFile(nullptr, &read), -1);
}

TEST_F(StatusStore, DeviceStatusRoundTrip)
{
    StatusManager store(probe);
    DeviceStatus_struct saved {};
    // The first ten bytes get 200 to 209 by position, so two swapped fields would show in the
    // comparison below. Values above 127 would also show a byte that was stored as a signed
    // number. The tenth, 209, is what later comes out as PrinterStatus.
    for (size_t i = 0; i < 10; ++i)
        reinterpret_cast<uint8_t *>(&saved)[i] = uint8_t(200 + i);
    memset(saved.OwnerName, 'O', sizeof saved.OwnerName); // 32 bytes, no terminator
    // 32 bytes without a terminator; the last euro sign takes bytes 29 to 31.
    const char docu[] = "Report \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac "
                        "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac";
    // The count is 7 bytes for "Report ", 12 for four euro signs, one blank and 12 for four more,
    // which fills the 32-byte field exactly.
    static_assert(sizeof docu == 33, "32 bytes and the literal's terminator");
    memcpy(saved.DocuName, docu, sizeof saved.DocuName);
    saved.ErrorCodeGroup = 7;
    saved.ErrorCodeID = 8;
    saved.PrintingPage = 65535;
    saved.Copies = 2;
    // The largest 32-bit value does not fit a signed int, so it comes back intact only if it is
    // written and parsed as unsigned.
    saved.TotalCounter = 0xFFFFFFFFu;
    saved.PaperType = 3;
    saved.NonVornTonerMode = 1;
    saved.AioStatus = 4;
    saved.bPhyPrinterStatus = 5;
    saved.LowTonerAlert = 6;
    ASSERT_EQ(store.saveStatusToFile("Office", &saved), 0);
    // The file keeps the full 32 characters, though the field had no terminator. The cut to 31
    // happens on reading, where the terminator needs the last byte.
    EXPECT_EQ(settingsValue(QStringLiteral("printer/status/Office/OwnerName")),
        QString(32, QLatin1Char('O')));

    DeviceStatus_struct read {};
    ASSERT_EQ(store.getStatusFromFile("Office", &read), 0);
    EXPECT_EQ(memcmp(&read, &saved, 10), 0);
    EXPECT_EQ(std::string(read.OwnerName), std::string(31, 'O'));
    // Cut before the euro sign that would not fit whole.
    EXPECT_EQ(std::string(read.DocuName), std::string(docu, 29));
    EXPECT_EQ(read.ErrorCodeGroup, 7);
    EXPECT_EQ(read.ErrorCodeID, 8);
    EXPECT_EQ(read.PrintingPage, 65535);
    EXPECT_EQ(read.Copies, 2);
    EXPECT_EQ(read.TotalCounter, 0xFFFFFFFFu);
    EXPECT_EQ(read.PaperType, 3);
    EXPECT_EQ(read.LowTonerAlert, 6);

    // This call takes no store object, so it has to find the record through the status file that
    // both use. A name without a record gives -1.
    PrinterStatus_struct converted {};
    EXPECT_EQ(getPrinterStatusFromFile("Office", &converted), 0);
    EXPECT_EQ(converted.PrinterStatus, 209);
    EXPECT_EQ(getPrinterStatusFromFile("Other", &converted), -1);

    // Without its PrinterStatus key a group is no status.
    QSettings(QString::fromLatin1(UIConfig::status_file), QSettings::IniFormat)
        .remove(QStringLiteral("printer/status/Office/PrinterStatus"));
    ::chmod(UIConfig::status_file, 0644);
    // Qt has just rewritten the file, and the chmod above makes its mode 0644 again. Without that,
    // the -1 could come from a file that is not believed instead of from the missing key.
    EXPECT_EQ(store.getStatusFromFile("Office", &read), -1);
    EXPECT_EQ(store.getStatusFromFile("Office", nullptr), -1);
    EXPECT_EQ(store.saveStatusToFile("Office", nullptr), -1);

    EXPECT_EQ(store.clearStatusFile(), 0);
    QFile file(QString::fromLatin1(UIConfig::status_file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Clearing leaves an existing file of no bytes; it does not remove the file.
    EXPECT_EQ(file.readAll(), QByteArray());
}

TEST_F(StatusStore, WatchedPrintersAreReplacedAndChecksRunOutsideTheLock)
{
    StatusManager store(probe);
    // Saved first so that the list saved below has something to replace; Old must be gone when the
    // list is read back.
    Printer_struct old = printer("Old", "usb://NORVEL/Tessiro%20M3");
    ASSERT_EQ(store.savePrinterToFile(&old), 0);
    EXPECT_EQ(store.savePrinterToFile(nullptr), -1);

    // Every check finds the status lock free.
    std::atomic<int> lockedDuringCheck { 0 };
    probe.onCall = [&] {
        // A second locker tries the lock file the store uses. A result other than 0 means the lock
        // was held during the check, which would make other programs wait for a slow network.
        FileLocker other;
        if (other.tryLock(UIConfig::status_lock_file) != 0)
            ++lockedDuringCheck;
        // Gives back what the try took; otherwise the store would find its own lock taken when it
        // goes on after the check.
        other.unlock();
    };
    probe.place(QStringLiteral("127.0.7.5"), { "02:00:00:00:00:05", "SN5" });
    const QList<Printer_struct> printers { printer("Zeta", "socket://127.0.7.5:9100"),
        printer("Alpha", "usb://NORVEL/Tessiro%20M3?serial=1", "Other Maker Model") };
    EXPECT_EQ(store.savePrintersToFile(printers), 0);
    EXPECT_EQ(lockedDuringCheck, 0);
    // Shows that checks took place at all. Without calls the hook would not have run, and a count
    // of 0 above would prove nothing.
    EXPECT_FALSE(probe.takeCalls().isEmpty());

    std::vector<std::string> listed;
    store.getPrintersFromFile(
        [](void *user, Printer_struct *p) {
            static_cast<std::vector<std::string> *>(user)->push_back(p->name);
            return 0; // does not stop the walk
        },
        &listed);
    // Zeta was saved first but is listed second, so the order comes from the names and not from
    // the list that was given.
    EXPECT_EQ(listed, std::vector<std::string>({ "Alpha", "Zeta" }));
    std::vector<std::string> supported;
    enumStoredPrinters(
        [](void *user, Printer_struct *p) {
            static_cast<std::vector<std::string> *>(user)->push_back(p->name);
            return 1;
        },
        &supported);
    // Alpha, whose make and model is "Other Maker Model", is known to the store but left out of
    // this walk.
    EXPECT_EQ(supported, std::vector<std::string>({ "Zeta" }));

    // An empty list is a replacement like any other: it succeeds and leaves no watched printer,
    // where treating it as nothing to do would keep the old ones.
    EXPECT_EQ(store.savePrintersToFile({}), 0);
    listed.clear();
    store.getPrintersFromFile(
        [](void *user, Printer_struct *p) {
            static_cast<std::vector<std::string> *>(user)->push_back(p->name);
            return 1;
        },
        &listed);
    EXPECT_TRUE(listed.empty());
}

TEST_F(StatusStore, NothingRunsWithoutTheLock)
{
    StatusManager store(probe);
    PrinterInfo_struct saved = info("Office", 0, 80);
    ASSERT_EQ(store.savePrinterInfoToFile("Office", &saved), 0);

    // A lock file that cannot be opened: every operation fails untouched.
    ::unlink(UIConfig::status_lock_file);
    // A directory cannot be opened for writing even by root, whom a file mode would not stop, so
    // this makes the lock fail for whoever runs the test.
    ASSERT_EQ(::mkdir(UIConfig::status_lock_file, 0755), 0);
    const QList<Printer_struct> printers { printer("Office", "socket://127.0.7.5:9100") };
    EXPECT_EQ(store.savePrintersToFile(printers), -1);
    // The lock failed before any address was looked at, so a save that cannot finish costs no
    // network checks.
    EXPECT_TRUE(probe.takeCalls().isEmpty());
    PrinterInfo_struct read {};
    EXPECT_EQ(store.getPrinterInfoFromFile("Office", &read), -1);
    EXPECT_EQ(store.savePrinterInfoToFile("Office", &saved), -1);
    EXPECT_EQ(store.clearStatusFile(), -1);
    EXPECT_EQ(store.syncPrinterInfoList({}), -1);
    ::rmdir(UIConfig::status_lock_file);
    // Once the lock can be had again, the record saved at the start is still there: neither the
    // refused save nor the refused clear touched it.
    EXPECT_EQ(store.getPrinterInfoFromFile("Office", &read), 0);
    EXPECT_EQ(store.syncPrinterInfoList({}), 0);
}

// A writer killed between its write and its rename leaves
// "<file>.qnzel-save-XXXXXX" behind; the service's start removes its own,
// and only those: nothing of another user's, nothing through a link, no
// other name (another program's backup beside the file among them).
TEST_F(StatusStore, TemporaryFilesOfAKilledWriterGoAtStart)
{
    const std::string status = UIConfig::status_file;
    const std::string addresses = UIConfig::print_ipinfo_file;
    // Reports whether the change of owner worked, so that a case meant to belong to another user
    // does not go on as one of ours. Giving a file away needs root.
    const auto plant = [](const std::string &path, uid_t owner) {
        std::FILE *file = std::fopen(path.c_str(), "w");
        std::fputs("[printer]\n", file);
        std::fclose(file);
        return ::chown(path.c_str(), owner, owner) == 0;
    };
    ASSERT_TRUE(plant(status + ".qnzel-save-a1B2c3", ::geteuid()));
    ASSERT_TRUE(plant(addresses + ".qnzel-save-Zz9Yy8", ::geteuid()));
    // Not left by a writer of the store: kept.
    const char *const kept[] = {
        ".backup", // another program's copy, six letters
        ".a1B2c3", // six letters or digits, but no mark of ours
        ".qnzel-save-other1", // another user's
        ".qnzel-save-toolong7",
        ".qnzel-lock-a1B2c3", // not what a write makes
        ".qnzel-save-link00", // a link
        ".qnzel-save-hard00", // a second name of another file
    };
    ASSERT_TRUE(plant(status + ".backup", ::geteuid()));
    ASSERT_TRUE(plant(addresses + ".backup", ::geteuid()));
    ASSERT_TRUE(plant(status + ".a1B2c3", ::geteuid()));
    // Here the name alone would match, with the mark and six characters, so only the owner keeps
    // it. The same holds for link00 and hard00 below, where the kind of file and the number of its
    // names decide; toolong7 has eight characters and fails on the name.
    ASSERT_TRUE(plant(status + ".qnzel-save-other1", 65534));
    ASSERT_TRUE(plant(status + ".qnzel-save-toolong7", ::geteuid()));
    ASSERT_TRUE(plant(status + ".qnzel-lock-a1B2c3", ::geteuid()));
    ASSERT_TRUE(plant("/tmp/precious", ::geteuid()));
    // The link and its target belong to the user running the test, so ownership cannot be what
    // saves them.
    ASSERT_EQ(::symlink("/tmp/precious", (status + ".qnzel-save-link00").c_str()), 0);
    ASSERT_EQ(::link("/tmp/precious", (status + ".qnzel-save-hard00").c_str()), 0);

    EXPECT_TRUE(StatusManager::claimStateFiles());
    const auto exists = [](const std::string &path) {
        struct stat info
        {
        };
        // lstat looks at the name itself, so a symlink counts as present by its own entry. With
        // stat the answer would depend on the target, which is checked separately.
        return ::lstat(path.c_str(), &info) == 0;
    };
    EXPECT_FALSE(exists(status + ".qnzel-save-a1B2c3"));
    EXPECT_FALSE(exists(addresses + ".qnzel-save-Zz9Yy8"));
    for (const char *rest : kept)
        EXPECT_TRUE(exists(status + rest)) << rest;
    EXPECT_TRUE(exists(addresses + ".backup"));
    EXPECT_TRUE(exists("/tmp/precious"));
    // The fixture clears only the status, address and lock paths, so the test has to remove these
    // extra names.
    for (const char *rest : kept)
        ::unlink((status + rest).c_str());
    ::unlink((addresses + ".backup").c_str());
    ::unlink("/tmp/precious");
}

TEST_F(StatusStore, PlantedWorldWritableStatusFileIsReplaced)
{
    QFile planted(QString::fromLatin1(UIConfig::status_file));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    // The record is well formed, which leaves the mode of 0666 as the reason why the read below
    // finds nothing.
    planted.write("[printer]\ninfo\\Office\\printer\\name=Office\n"
                  "info\\Office\\printer\\deviceUri=socket://192.0.2.66:9100\n");
    planted.close();
    ::chmod(UIConfig::status_file, 0666);

    StatusManager store(probe);
    PrinterInfo_struct read {};
    EXPECT_EQ(store.getPrinterInfoFromFile("Office", &read), -1);

    EXPECT_TRUE(StatusManager::claimStateFiles());
    struct stat st
    {
    };
    // lstat describes what is at the path itself, so a link to some file with the right mode would
    // not pass.
    ASSERT_EQ(::lstat(UIConfig::status_file, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // The claim puts an empty file in place, so the planted address is gone and not merely
    // ignored.
    EXPECT_EQ(st.st_size, 0);

    // A save replaces such a file too, with the store's own mode.
    ::chmod(UIConfig::status_file, 0666);
    PrinterInfo_struct saved = info("Office", 0, 80);
    ASSERT_EQ(store.savePrinterInfoToFile("Office", &saved), 0);
    ASSERT_EQ(::lstat(UIConfig::status_file, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(StatusStore, FourProgramsSavingAtOnceLoseNothing)
{
    constexpr int programs = 4;
    constexpr int saves = 15;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < programs; ++i) {
        // Held by pointer because a QProcess can be neither copied nor moved into the vector.
        auto process = std::make_unique<QProcess>();
        startTreeProgram(*process, QStringLiteral(QNZEL_STATUS_WRITER),
            { QString::number(i), QString::number(saves) });
        running.push_back(std::move(process));
    }
    // Waiting begins only after the last program was started, so their saves can overlap. Each
    // wait is limited to 60000 ms, one minute.
    for (auto &process : running) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    StatusManager store(probe);
    for (int i = 0; i < programs; ++i) {
        for (int n = 0; n < saves; ++n) {
            // The names run from writer0-0 to writer3-14, 60 records in all. Each save rewrites
            // the shared file, so two programs that read the same old content would lose one
            // record. Name and toner must match what the writer program makes of its two
            // arguments.
            const std::string name = "writer" + std::to_string(i) + "-" + std::to_string(n);
            PrinterInfo_struct read {};
            ASSERT_EQ(store.getPrinterInfoFromFile(name.c_str(), &read), 0) << name;
            EXPECT_EQ(read.status.TonelStatusLevelK, n) << name;
        }
    }
}

TEST_F(StatusStore, ListSavedInOneStepKeepsEachRecordsRule)
{
    StatusManager store;
    PrinterInfo_struct earlier = info("Lab", 0, 33);
    ASSERT_EQ(store.savePrinterInfoToFile("Lab", &earlier), 0);

    // A read status replaces the stored one; a failed read (-1) keeps it.
    ASSERT_EQ(store.savePrinterInfoListToFile({ info("Office", 0, 50), info("Lab", -1, 99) }), 0);
    PrinterInfo_struct office {};
    PrinterInfo_struct lab {};
    ASSERT_EQ(store.getPrinterInfoFromFile("Office", &office), 0);
    ASSERT_EQ(store.getPrinterInfoFromFile("Lab", &lab), 0);
    EXPECT_EQ(office.status.TonelStatusLevelK, 50);
    EXPECT_EQ(office.printer.status, 0);
    // Lab's 99 must not come through, since its status could not be read. The stored 33 stays,
    // while the failure itself is recorded as the printer's status, -1.
    EXPECT_EQ(lab.status.TonelStatusLevelK, 33);
    EXPECT_EQ(lab.printer.status, -1);
    EXPECT_EQ(store.savePrinterInfoListToFile({}), 0);
}

TEST_F(StatusStore, AThousandLongNamedQueuesAreKeptBySavesOfOthers)
{
    // 1000 queues with 100-character names (as the service saves a refresh)
    // make a file past a megabyte; a save of one more printer must keep
    // every one of them.
    StatusManager store(probe);
    QList<PrinterInfo_struct> many;
    for (int i = 0; i < 1000; ++i) {
        // Adding 1000 gives each number four digits, so the names are 96 + 4 = 100 characters long
        // without exception, and each is different.
        const std::string name = std::string(96, 'q') + std::to_string(1000 + i);
        // The toner runs from 0 to 99 and starts again, so a record mixed up with its neighbour
        // would show a wrong level.
        PrinterInfo_struct queue = info(name.c_str(), 0, i % 100);
        snprintf(queue.printer.deviceUri, sizeof queue.printer.deviceUri,
            "dnssd://%s._pdl-datastream._tcp.local/", name.c_str());
        many.append(queue);
    }
    ASSERT_EQ(store.savePrinterInfoListToFile(many), 0);
    // 1 << 20 is 1048576 bytes, so the 1000 queues take more than 1048 bytes each on average.
    EXPECT_GT(QFileInfo(QString::fromLatin1(UIConfig::status_file)).size(), 1 << 20);

    PrinterInfo_struct office = info("Office", 0, 80);
    // Saving one printer reads the file and writes it whole again, so a read that stopped early
    // would drop the queues past that point.
    ASSERT_EQ(store.savePrinterInfoToFile("Office", &office), 0);
    // One read of the whole file: each read through the store parses it all.
    const SettingsFile::Keys keys = SettingsFile(UIConfig::status_file).read();
    for (int i = 0; i < 1000; ++i) {
        const QString prefix = QStringLiteral("printer/info/") + QString(96, 'q')
            + QString::number(1000 + i) + QStringLiteral("/status/");
        ASSERT_EQ(keys.value(prefix + "TonelStatusLevelK"), QString::number(i % 100)) << i;
    }
    EXPECT_EQ(keys.value("printer/info/Office/status/TonelStatusLevelK"), "80");
}

TEST_F(StatusStore, SavesFailAndKeepAFileThatCannotBeReadWhole)
{
    // A status file and an address file of the service's, each past the cap
    // (sparse, so the test stays quick): every save fails and changes
    // nothing, rather than writing back only its own record.
    const auto oversize = [](const char *path) {
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Holds a record for each kind of file, an info group and an ipv4 group, so the same
        // content serves the status file and the address file.
        file.write("[printer]\ninfo\\Lab\\printer\\name=Lab\nipv4\\Lab\\name=Lab\n");
        ASSERT_TRUE(file.resize(qint64(SettingsFile::maxSize) + 1));
        file.close();
        ::chmod(path, 0644);
    };
    oversize(UIConfig::status_file);
    oversize(UIConfig::print_ipinfo_file);
    const auto unchanged = [](const char *path) {
        QFile file(QString::fromLatin1(path));
        // The expected start is 36 bytes long, so reading 64 is enough and the long run of zeros
        // behind it is not loaded. The size shows that the tail is still there.
        return file.open(QIODevice::ReadOnly) && file.size() == qint64(SettingsFile::maxSize) + 1
            && file.read(64).startsWith("[printer]\ninfo\\Lab\\printer\\name=Lab\n");
    };

    StatusManager store(probe);
    PrinterInfo_struct office = info("Office", 0, 80);
    Printer_struct watched = printer("Office", "usb://NORVEL/Tessiro%20M3");
    DeviceStatus_struct status {};
    EXPECT_EQ(store.savePrinterInfoToFile("Office", &office), -1);
    EXPECT_EQ(store.savePrinterInfoListToFile({ office }), -1);
    EXPECT_EQ(store.savePrinterToFile(&watched), -1);
    EXPECT_EQ(store.savePrintersToFile({ watched }), -1);
    EXPECT_EQ(store.saveStatusToFile("Office", &status), -1);
    EXPECT_EQ(store.removePrintersFromFile(), -1);
    EXPECT_TRUE(unchanged(UIConfig::status_file));

    PrinterIpInfo entry;
    entry.ip = QStringLiteral("127.0.7.5");
    EXPECT_FALSE(PrinterIpFile().store(QStringLiteral("Office"), entry, false));
    bool notice = false;
    EXPECT_FALSE(PrinterIpFile().updateFlags(
        QStringLiteral("Lab"), QStringLiteral("127.0.7.9"), true, &notice, false));
    EXPECT_TRUE(unchanged(UIConfig::print_ipinfo_file));

    // The service's start keeps them too.
    EXPECT_TRUE(StatusManager::claimStateFiles());
    // The claim above returns true because owner and mode are right and nothing has to be
    // replaced; being past the cap does not count against the file.
    EXPECT_TRUE(unchanged(UIConfig::status_file));
    EXPECT_TRUE(unchanged(UIConfig::print_ipinfo_file));
}

// A status file and an address file of ours that cannot be opened (here
// mode 000 for a reader without root's override; no descriptor left or an
// I/O error fail the open the same way): they are ours but unreadable, not
// someone else's to replace, so every save fails and changes nothing rather
// than writing an empty base with only its own record.
TEST_F(StatusStore, SavesFailAndKeepAFileOfOursThatCannotBeOpened)
{
    constexpr uid_t nobody = 65534;
    {
        // Both records are made as root while the files can still be opened. The store of this
        // block is gone before they change hands.
        StatusManager store(probe);
        PrinterInfo_struct lab = info("Lab", 0, 40);
        ASSERT_EQ(store.savePrinterInfoToFile("Lab", &lab), 0);
        PrinterIpInfo entry;
        entry.ip = QStringLiteral("127.0.7.8");
        ASSERT_TRUE(PrinterIpFile().store(QStringLiteral("Lab"), entry, false));
    }
    // The status lock root made would be nobody's reason to fail.
    ::unlink(UIConfig::status_lock_file);
    ::rmdir(UIConfig::status_lock_file);
    const char *const files[] = { UIConfig::status_file, UIConfig::print_ipinfo_file };
    QByteArray before[2];
    for (int i = 0; i < 2; ++i) {
        // The files go to nobody and then lose their permission bits, so the owner who tries to
        // save below cannot open them. Root still can, which allows the comparison before and
        // after.
        ASSERT_EQ(::chown(files[i], nobody, nobody), 0);
        ASSERT_EQ(::chmod(files[i], 0), 0);
        QFile file(QString::fromLatin1(files[i]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)); // as root
        before[i] = file.readAll();
        ASSERT_TRUE(before[i].contains("Lab"));
    }

    // What the owner, nobody, sees: each step that went wrong sets its bit.
    const char *const steps[] = {
        "savePrinterInfoToFile saved",
        "savePrinterInfoListToFile saved",
        "savePrinterToFile saved",
        "savePrintersToFile saved",
        "saveStatusToFile saved",
        "removePrintersFromFile saved",
        "the address store saved",
        "the address flags were saved",
        "the start's claim failed",
    };
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The child gives up root for good, so the attempt needs a process of its own; the parent
    // stays root to compare the files and clean up. Test assertions made in the child would not
    // reach the parent's results, hence the pipe.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // The group is changed before the user, because without root's user id the process may no
        // longer change its group. Setting the real, effective and saved ids together leaves no
        // way back to root.
        if (::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(1);
        unsigned wrong = 0;
        StatusManager store(probe);
        PrinterInfo_struct office = info("Office", 0, 80);
        Printer_struct watched = printer("Office", "usb://NORVEL/Tessiro%20M3");
        DeviceStatus_struct status {};
        // The order matches the first six entries of steps, so the index here is also the number
        // of the bit. A save that wrongly succeeds sets its bit: if the first and the fifth did,
        // the value would be 1 + 16 = 17.
        const bool saved[] = {
            store.savePrinterInfoToFile("Office", &office) != -1,
            store.savePrinterInfoListToFile({ office }) != -1,
            store.savePrinterToFile(&watched) != -1,
            store.savePrintersToFile({ watched }) != -1,
            store.saveStatusToFile("Office", &status) != -1,
            store.removePrintersFromFile() != -1,
        };
        for (size_t i = 0; i < sizeof saved / sizeof *saved; ++i)
            wrong |= unsigned(saved[i]) << i;
        PrinterIpInfo entry;
        entry.ip = QStringLiteral("127.0.7.5");
        // Bits 6 and 7 belong to the address file, whose calls report success as true, so the
        // result is shifted into place as it is.
        wrong |= unsigned(PrinterIpFile().store(QStringLiteral("Office"), entry, false)) << 6;
        bool notice = false;
        wrong |= unsigned(PrinterIpFile().updateFlags(
                     QStringLiteral("Lab"), QStringLiteral("127.0.7.9"), true, &notice, false))
            << 7;
        // Turned round, unlike the others: the claim is expected to succeed, so its failure sets
        // bit 8. The child then leaves by _exit, which skips the fixture's TearDown and so keeps
        // the files for the parent to compare.
        wrong |= unsigned(!StatusManager::claimStateFiles()) << 8;
        ::_exit(::write(pipeFds[1], &wrong, sizeof wrong) == sizeof wrong ? 0 : 1);
    }
    ::close(pipeFds[1]);
    unsigned wrong = ~0u;
    // The parent closed its own writing end first, so if the child dies without writing, the read
    // ends with 0 bytes instead of waiting forever.
    const bool told = ::read(pipeFds[0], &wrong, sizeof wrong) == sizeof wrong;
    ::close(pipeFds[0]);
    int exit = 0;
    ASSERT_EQ(::waitpid(child, &exit, 0), child);
    // Checked before the bits, because they mean something only if the child changed its user and
    // wrote its whole answer. Its exit code is 1 when either fails.
    ASSERT_TRUE(told && WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << "the owner's run failed";
    for (size_t i = 0; i < sizeof steps / sizeof *steps; ++i)
        EXPECT_FALSE(wrong & (1u << i)) << steps[i];
    for (int i = 0; i < 2; ++i) {
        struct stat info
        {
        };
        ASSERT_EQ(::stat(files[i], &info), 0);
        // A file that was replaced would have the store's mode of 0644, so a mode of 0 shows that
        // this is still the old one, even before its bytes are compared.
        EXPECT_EQ(info.st_mode & 07777, 0u) << files[i];
        QFile file(QString::fromLatin1(files[i]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before[i]) << files[i];
    }
}
