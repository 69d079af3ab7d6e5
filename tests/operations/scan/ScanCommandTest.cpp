// The dispatcher's scan, PDF and image commands against the simulated
// printer: what the screens are told, the files the user gets, the status
// the poll shows while the panel scans, and a cancel from another thread.
#include "operations/WorkerFixture.h"
#include "operations/scan/PdfPages.h"

#include "scan/EditedImageSaver.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace {

// The dpi, color and size arguments are positions in the scanner's tables, not physical values:
// dpi 0 gives the page of 100 dots per inch checked below, while dpi 5, color 3 and size 5 are
// refused.
UIStruct_scanSettings settings(int dpi, int color, int size, const QString &folder)
{
    UIStruct_scanSettings s;
    s.dpi = dpi;
    s.color = color;
    s.originalSize = size;
    s.brightness = s.contrast = 50;
    s.scanpath = folder;
    return s;
}

// Bytes 13 to 17 of a JFIF file: unit and the two densities.
QByteArray density(const QString &jpeg)
{
    // A page of 100 dots per inch reads 01 00 64 00 64: unit 1 for inches, then 0x0064 = 100
    // twice, high byte first. A file that cannot be opened gives an empty array, so comparing two
    // files needs one of them checked against real bytes as well.
    QFile file(jpeg);
    return file.open(QIODevice::ReadOnly) ? file.read(18).mid(13, 5) : QByteArray();
}

} // namespace

class ScanCommands : public WorkerTest
{
protected:
    // The folders are checked before the base set-up because options() passes scanFolder's path on
    // to the worker.
    void SetUp() override
    {
        ASSERT_TRUE(scanFolder.isValid() && userFolder.isValid());
        WorkerTest::SetUp();
        selectSimulatedPrinter();
    }

    // Keeps the base options and redirects the scan folder alone, so that page files land where a
    // test can list them and where they vanish with the fixture.
    Worker::Options options() override
    {
        Worker::Options o = WorkerTest::options();
        o.temporaryScanFolder = scanFolder.path();
        return o;
    }

    // The mount has to go before the QTemporaryDir members are destroyed, since a folder that is
    // still a mount point cannot be deleted. readOnly is empty unless the mount succeeded, so the
    // other tests unmount nothing.
    void TearDown() override
    {
        if (!readOnly.isEmpty())
            ::umount(QFile::encodeName(readOnly).constData());
    }

    size_t scannerCommands() const { return count("scanner"); }

    // The edit that turns a scanned page by 90 degrees, into the scan folder.
    UIStruct_image turnedBy90(const UIStruct_ScanPara &page) const
    {
        // The edit reads filename and writes twice: the edited page to target_filename in the scan
        // folder, and the user's copy, save_filename, which it replaces. Brightness and contrast
        // keep the 50 that settings() scanned with, so the turn is the one change asked for.
        UIStruct_image image;
        image.filename = QString::fromUtf8(page.filename);
        image.target_filename = scanFolder.path() + "/90_50_50_page.jpg";
        image.save_filename = QString::fromUtf8(page.filename2);
        image.brightness = image.contrast = 50;
        image.angle = 90;
        return image;
    }

    // A read-only file system of its own in the user's folder (the test runs
    // in its own mount namespace): even root cannot write there.
    QString readOnlyFolder()
    {
        // The folder must exist before something can be mounted on it. readOnly is set once both
        // steps have worked, so an empty return means that the mount was not possible, and callers
        // assert on it before they build paths from it.
        const QString folder = userFolder.path() + "/read-only";
        if (QDir().mkpath(folder)
            && ::mount("qnzel-ro", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY,
                   "size=64k")
                == 0)
            readOnly = folder;
        return readOnly;
    }

    // The last update's record, and whether the command answered `result`.
    UIStruct_ScanPara lastUpdate()
    {
        // With no update yet a default record is returned, so a caller's check fails on its values
        // instead of reading past an empty list.
        const std::vector<Answer> updates = answers.updates();
        return updates.empty() ? UIStruct_ScanPara()
                               : updates.back().data.value<UIStruct_ScanPara>();
    }

    // Pages, edited pages and previews go to scanFolder, the user's copies and PDFs to userFolder.
    // Keeping the two apart lets tests count the files on either side.
    QTemporaryDir scanFolder;
    QTemporaryDir userFolder;
    QString readOnly; // mounted by readOnlyFolder
};

TEST_F(ScanCommands, APageReachesTheUsersFolderWithItsDensityAndPreview)
{
    UIStruct_status during;
    // The direct connection runs the lambda on the thread that emits, in the middle of the scan. A
    // queued one would run after the scan, when the status it is meant to sample is gone.
    QObject::connect(
        worker.get(), &Worker::cmdUpdate, worker.get(),
        [&](int, int, int state, QVariant) {
            // The poll's read of the printer while the scanner is ours.
            if (state == UIStruct::CMDState_scanPageProgress && during.status == 0) {
                // The poll has to run before the cached status is read, to show that asking the
                // printer in mid-scan does not overwrite the scanning status. Once a sample is
                // non-zero, later progress updates leave it alone.
                worker->deviceManager()->watchjob();
                during = cachedStatus();
            }
        },
        Qt::DirectConnection);
    worker->cmdFromUi(
        UIStruct::CMD_Scan, QString(), QVariant::fromValue(settings(0, 1, 3, userFolder.path())));
    const std::vector<Answer> results = answers.take();
    // Fatal, because the next lines index results[0].
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].cmd, UIStruct::CMD_Scan);
    EXPECT_EQ(results[0].result, 0);
    EXPECT_EQ(results[0].data.toString(), QString());

    EXPECT_EQ(during.status, 106);
    EXPECT_EQ(during.simple_status, UIStruct::Status_Scanning);
    // The cached value changes with a poll, so one more is made after the scan before 106 is
    // expected to be gone.
    worker->deviceManager()->watchjob();
    EXPECT_NE(cachedStatus().status, 106) << "the printer's status is back after the scan";

    const UIStruct_ScanPara page = lastUpdate();
    EXPECT_EQ(page.state, UIStruct::CMDState_scanPageComplete);
    const QString pageFile = QString::fromUtf8(page.filename);
    const QString copy = QString::fromUtf8(page.filename2);
    EXPECT_EQ(QFileInfo(copy).absolutePath(), userFolder.path());
    // The copy is named after the page file: a prefix, the page's name up to its last dot, and
    // .jpg.
    EXPECT_EQ(QFileInfo(copy).fileName(),
        "ResStr_Norvel_scan_" + QFileInfo(pageFile).completeBaseName() + ".jpg");
    // Stamped with the page's own 100 dots per inch, not the scanner's 300.
    EXPECT_EQ(density(pageFile), QByteArray("\x01\x00\x64\x00\x64", 5));
    EXPECT_EQ(density(copy), density(pageFile));
    // 864 × 1100 is 950,400 pixels, just below the million from which a preview would be halved,
    // so the preview keeps the page's full size.
    const QSize preview = QImageReader(EditedImageSaver::previewOf(pageFile)).size();
    EXPECT_EQ(preview, QSize(864, 1100)) << "under a megapixel: not halved";
}

TEST_F(ScanCommands, AnEmptyFolderMeansThePictureFolderNeverTheRoot)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Pictures"));
    // HOME is pointed at a temporary folder so that the picture folder resolves inside it. It is
    // put back right after the command, before the checks, so that a failing one cannot leave the
    // changed value to later tests.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    worker->cmdFromUi(
        UIStruct::CMD_Scan, QString(), QVariant::fromValue(settings(0, 2, 4, QString())));
    qputenv("HOME", oldHome);
    EXPECT_EQ(answers.take().at(0).result, 0);
    const QString copy = QString::fromUtf8(lastUpdate().filename2);
    EXPECT_EQ(QFileInfo(copy).absolutePath(), home.path() + "/Pictures");
    EXPECT_TRUE(QFile::exists(copy));
}

TEST_F(ScanCommands, SettingsOutsideTheTablesNeverReachTheScanner)
{
    // Each entry breaks one limit and keeps the other values valid: dpi above its table, color
    // above, size above, and dpi below zero. A refusal can therefore be put down to that one
    // value.
    const UIStruct_scanSettings refused[]
        = { settings(5, 0, 0, userFolder.path()), settings(0, 3, 0, userFolder.path()),
              settings(0, 0, 5, userFolder.path()), settings(-1, 0, 0, userFolder.path()) };
    for (const UIStruct_scanSettings &s : refused)
        worker->cmdFromUi(UIStruct::CMD_Scan, QString(), QVariant::fromValue(s));
    // A record of another type under the scan command must be refused too, not read as default
    // settings.
    worker->cmdFromUi(UIStruct::CMD_Scan, QString(), QVariant::fromValue(UIStruct_pdf()));
    for (const Answer &answer : answers.take())
        EXPECT_EQ(answer.result, -1);
    // No command at all, not even the lock, shows that the settings are checked before the scanner
    // is touched.
    EXPECT_EQ(scannerCommands(), 0u);
    for (const Answer &update : answers.updates())
        EXPECT_NE(update.cmd, UIStruct::CMD_Scan);
}

TEST_F(ScanCommands, CancelFromAnotherThreadStopsTheRunningScan)
{
    // The slot runs on the scanning thread and waits for the cancelling one. That makes sure the
    // cancel has arrived before the scan goes on, and it also means cancel() has to return while
    // the scan is running: if it waited for the scan's end, the two would block each other.
    QObject::connect(
        worker.get(), &Worker::cmdUpdate, worker.get(),
        [&](int, int, int state, QVariant) {
            if (state == UIStruct::CMDState_scanPageProgress)
                std::thread([&] { worker->cancel(); }).join();
        },
        Qt::DirectConnection);
    worker->cmdFromUi(
        UIStruct::CMD_Scan, QString(), QVariant::fromValue(settings(2, 0, 0, userFolder.path())));
    const std::vector<Answer> results = answers.take();
    ASSERT_EQ(results.size(), 1u);
    // 101 is the result of a cancelled scan. It comes without a text, unlike the failures tested
    // below, and no copy reaches the user's folder.
    EXPECT_EQ(results[0].result, 101);
    EXPECT_EQ(results[0].data.toString(), QString());
    EXPECT_NE(lastUpdate().state, UIStruct::CMDState_scanPageComplete);
    EXPECT_TRUE(QDir(userFolder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ScanCommands, ScannerFailuresAnswerWithTheirCodeAndText)
{
    sim::ScannerFault fault;
    fault.endResult = 14;
    printer.faults().setScannerFault(fault);
    worker->cmdFromUi(
        UIStruct::CMD_Scan, QString(), QVariant::fromValue(settings(0, 2, 4, userFolder.path())));
    const Answer answer = answers.take().at(0);
    // This 106 is the command's result for the scanner's end code 14. It has nothing to do with
    // the 106 in the first test, which is the printer status shown during a scan.
    EXPECT_EQ(answer.result, 106);
    EXPECT_FALSE(answer.data.toString().isEmpty());
}

// A scanner that breaks the connection or sends what is no page is not a
// busy printer; a busy one still is.
TEST_F(ScanCommands, HostileScannerFailuresAreToldApartFromABusyPrinter)
{
    struct Case
    {
        const char *what;
        // Edits a fresh ScannerFault for each case, so that one case's fault does not carry over
        // into the next.
        std::function<void(sim::ScannerFault &)> fault;
        int result;
        const char *text;
    };
    // The first three cases share result 103, and the text tells the dropped line from the
    // unusable data; busy has a result of its own, 104. The two bytes dropped from the JPEG are
    // its end marker, so the picture data itself arrives whole.
    const Case cases[] = {
        { "the line drops mid-page", [](sim::ScannerFault &f) { f.closeAfterBytes = 30000; }, 103,
            "aaaa_01" },
        { "a reply that is neither status nor data",
            [](sim::ScannerFault &f) { f.garbageReply = true; }, 103,
            "ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction" },
        { "a JPEG without its end", [](sim::ScannerFault &f) { f.dropTailBytes = 2; }, 103,
            "ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction" },
        { "the start answered busy", [](sim::ScannerFault &f) { f.startResult = 2; }, 104,
            "ResStr_The_machine_is_busy_please_try_later" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sim::ScannerFault fault;
        c.fault(fault);
        printer.faults().setScannerFault(fault);
        worker->cmdFromUi(UIStruct::CMD_Scan, QString(),
            QVariant::fromValue(settings(0, 2, 4, userFolder.path())));
        const std::vector<Answer> results = answers.take();
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results.back().result, c.result);
        EXPECT_EQ(results.back().data.toString(), QString::fromLatin1(c.text));
    }
}

// A cancel while the received page is turned into the page file leaves no
// page anywhere; one after the page was complete leaves the page as it is.
TEST_F(ScanCommands, ACancelDuringPostProcessingIsOneOutcome)
{
    struct Case
    {
        const char *what;
        bool afterComplete; // cancelled once the page was complete
        int result;
    };
    // The case that keeps its page must stay last: the loop clears the user's folder but not the
    // scan folder, and the cancelled case expects both to be empty.
    const Case cases[] = {
        { "cancelled while the page file is written", false, 101 },
        { "cancelled after the page was complete", true, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The worker outlives the loop pass, so the connection is kept and cut after the command.
        // Otherwise the first case's hook would still cancel during the second.
        const QMetaObject::Connection hook = QObject::connect(
            worker.get(), &Worker::cmdUpdate, worker.get(),
            [&](int, int, int state, QVariant) {
                // Post-processing runs once the scanner was let go.
                const bool released = scannerCommands() >= 3;
                if ((c.afterComplete && state == UIStruct::CMDState_scanPageComplete)
                    || (!c.afterComplete && released
                        && state == UIStruct::CMDState_scanPageProgress))
                    std::thread([&] { worker->cancel(); }).join();
            },
            Qt::DirectConnection);
        // The hook counts scanner commands to tell when the scanner was let go, so the journal has
        // to start empty for each case.
        printer.journal().clear();
        // Updates pile up over the cases. Those from this index on belong to the current scan.
        const size_t before = answers.updates().size();
        worker->cmdFromUi(UIStruct::CMD_Scan, QString(),
            QVariant::fromValue(settings(2, 2, 4, userFolder.path())));
        QObject::disconnect(hook);
        const std::vector<Answer> updates = answers.updates();
        const std::vector<Answer> results = answers.take();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].result, c.result);
        bool listed = false;
        for (size_t i = before; i < updates.size(); ++i)
            listed = listed
                || updates[i].data.value<UIStruct_ScanPara>().state
                    == UIStruct::CMDState_scanPageComplete;
        EXPECT_EQ(listed, c.result == 0);
        const QStringList copies = QDir(userFolder.path()).entryList(QDir::Files);
        const QStringList pages = QDir(scanFolder.path()).entryList(QDir::Files);
        if (c.result == 0) {
            EXPECT_EQ(copies.size(), 1);
            // The scan folder holds the preview beside the page, so it is checked for being
            // non-empty rather than for one file.
            EXPECT_FALSE(pages.isEmpty());
        } else {
            EXPECT_TRUE(copies.isEmpty()) << copies.join(' ').toStdString();
            EXPECT_TRUE(pages.isEmpty()) << pages.join(' ').toStdString();
        }
        // Clears the way for the next case, which counts the copies from zero.
        for (const QString &copy : copies)
            QFile::remove(userFolder.path() + '/' + copy);
    }
}

TEST_F(ScanCommands, SavePdfOfScannedPages)
{
    QStringList pages;
    for (int i = 0; i < 2; ++i) {
        worker->cmdFromUi(UIStruct::CMD_Scan, QString(),
            QVariant::fromValue(settings(0, 0, 4, userFolder.path())));
        pages << QString::fromUtf8(lastUpdate().filename);
        // Two scans within one millisecond would share a name, and the second page would take the
        // first one's place.
        QThread::msleep(2); // page files are named by the millisecond
    }
    // Drops the answers of the two scans, so that the three results below are those of the PDF
    // commands.
    answers.take();
    // Whatever resolution another caller left, the command writes at 300.
    setImgResolution(72);
    UIStruct_pdf pdf;
    pdf.filename = userFolder.path() + "/pages.pdf";
    pdf.filelist = pages;
    worker->cmdFromUi(UIStruct::CMD_SavePDF, QString(), QVariant::fromValue(pdf));
    // The resolution is shared state that the PDF command sets for itself; the 72 left above must
    // not reach the file.
    EXPECT_EQ(gImgResolution.load(), 300);
    // An empty list goes to the same file name as the good PDF. Since the page count is read after
    // this refusal, it also shows that the PDF already there was not replaced.
    pdf.filelist.clear();
    worker->cmdFromUi(UIStruct::CMD_SavePDF, QString(), QVariant::fromValue(pdf));
    // A record of the wrong type has its own result, 261, apart from the -1 of an empty list.
    worker->cmdFromUi(UIStruct::CMD_SavePDF, QString(), QVariant::fromValue(UIStruct_image()));
    const std::vector<Answer> results = answers.take();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].result, 0);
    EXPECT_EQ(results[1].result, -1);
    EXPECT_EQ(results[2].result, 261);

    EXPECT_EQ(pdfInfo(pdf.filename).value("Pages"), "2");
    const std::vector<PdfImage> images = pdfImages(pdf.filename);
    ASSERT_EQ(images.size(), 2u);
    for (const PdfImage &image : images) {
        // One dot of tolerance allows for rounding in the page size, while pages laid out at the
        // leftover 72 would be far outside it.
        EXPECT_NEAR(image.xPpi, 300, 1) << "page " << image.page;
        EXPECT_NEAR(image.yPpi, 300, 1) << "page " << image.page;
    }
}

TEST_F(ScanCommands, SaveImageEditsAScannedPage)
{
    worker->cmdFromUi(
        UIStruct::CMD_Scan, QString(), QVariant::fromValue(settings(0, 2, 4, userFolder.path())));
    const UIStruct_ScanPara page = lastUpdate();
    answers.take();
    const UIStruct_image image = turnedBy90(page);
    worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(image));
    const Answer answer = answers.take().at(0);
    EXPECT_EQ(answer.result, 0);
    // The page is 400 wide and 600 high before the edit, so a quarter turn swaps the sides. The
    // same size in both files shows that the user's copy was refreshed along with the edited page.
    EXPECT_EQ(QImageReader(image.target_filename).size(), QSize(600, 400));
    EXPECT_EQ(QImageReader(image.save_filename).size(), QSize(600, 400));
    EXPECT_TRUE(QFile::exists(EditedImageSaver::previewOf(image.target_filename)));
}

TEST_F(ScanCommands, AMissingScanFolderIsMadeAndACopyThatFailsIsToldWithItsReason)
{
    // Has to come before the table of cases, which builds two of its paths from readOnly.
    ASSERT_FALSE(readOnlyFolder().isEmpty());
    // One plain file serves two cases, as the folder itself and as the parent of a folder. In both
    // the system reports ENOTDIR.
    QFile plainFile(userFolder.path() + "/a-file");
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();

    struct Case
    {
        const char *situation;
        QString folder;
        int error; // 0: the copy is made
    };
    const Case cases[] = {
        { "a fresh home without its picture folder", userFolder.path() + "/home/Pictures", 0 },
        { "a plain file in the folder's place", userFolder.path() + "/a-file", ENOTDIR },
        { "a folder below a plain file", userFolder.path() + "/a-file/scans", ENOTDIR },
        { "a read-only file system", readOnly, EROFS },
        { "a folder that cannot be made there", readOnly + "/scans", EROFS },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        worker->cmdFromUi(
            UIStruct::CMD_Scan, QString(), QVariant::fromValue(settings(0, 2, 4, c.folder)));
        // A copy that fails does not fail the scan: the result stays 0 and the page is complete.
        // The failure shows in the page's record alone, as an empty filename2 and the system's
        // text in copy_error.
        EXPECT_EQ(answers.take().at(0).result, 0);
        const UIStruct_ScanPara page = lastUpdate();
        ASSERT_EQ(page.state, UIStruct::CMDState_scanPageComplete);
        const QString copy = QString::fromUtf8(page.filename2);
        if (c.error == 0) {
            EXPECT_EQ(QFileInfo(copy).absolutePath(), c.folder);
            EXPECT_TRUE(QFile::exists(copy));
            EXPECT_STREQ(page.copy_error, "");
        } else {
            EXPECT_EQ(copy, QString());
            EXPECT_STREQ(page.copy_error, std::strerror(c.error));
        }
        // The page stays, to be saved as PDF.
        EXPECT_TRUE(QFile::exists(QString::fromUtf8(page.filename)));
        QThread::msleep(2); // page files are named by the millisecond
    }
}

TEST_F(ScanCommands, FilesMadeForTheUserFollowTheUmaskAndScanFilesStayPrivate)
{
    // With a umask of 027 a file created with 0666 ends up as 0640, which differs both from the
    // usual 0644 and from the private 0600, so the two kinds of file cannot be confused. The umask
    // belongs to the whole process and is put back before the checks.
    const mode_t old = ::umask(027);
    worker->cmdFromUi(
        UIStruct::CMD_Scan, QString(), QVariant::fromValue(settings(0, 2, 4, userFolder.path())));
    const UIStruct_ScanPara page = lastUpdate();
    const UIStruct_image image = turnedBy90(page);
    worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(image));
    UIStruct_pdf pdf;
    pdf.filename = userFolder.path() + "/pages.pdf";
    pdf.filelist = QStringList { image.target_filename };
    worker->cmdFromUi(UIStruct::CMD_SavePDF, QString(), QVariant::fromValue(pdf));
    ::umask(old);
    for (const Answer &answer : answers.take())
        EXPECT_EQ(answer.result, 0) << answer.cmd;

    const auto mode = [](const QString &path) {
        struct stat info
        {
        };
        // The mask keeps the permission bits and drops the file type. A file that cannot be read
        // out gives 01, which equals neither expected mode and so fails the check.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 01;
    };
    // The page's copy (refreshed by the edit) and the PDF.
    const QStringList userFiles = QDir(userFolder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(userFiles.size(), 2) << userFiles.join(' ').toStdString();
    for (const QString &name : userFiles)
        EXPECT_EQ(mode(userFolder.path() + "/" + name), 0640u) << name.toStdString();
    // Page, preview, edited page and its preview.
    const QStringList scanFiles = QDir(scanFolder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(scanFiles.size(), 4) << scanFiles.join(' ').toStdString();
    for (const QString &name : scanFiles)
        EXPECT_EQ(mode(scanFolder.path() + "/" + name), 0600u) << name.toStdString();
}

TEST_F(ScanCommands, APageFileGoneBeforeItsCopyIsAFailedPage)
{
    // The page file disappears while the page is written (a cleaner of
    // /tmp): nothing may be made in its place, and the page is not listed.
    bool removed = false;
    QObject::connect(
        worker.get(), &Worker::cmdUpdate, worker.get(),
        [&](int, int, int state, QVariant) {
            // The page file may not exist yet at the first progress updates, so the hook looks
            // again at each one until a removal has succeeded, then stops.
            if (removed || state != UIStruct::CMDState_scanPageProgress)
                return;
            for (const QString &name : QDir(scanFolder.path()).entryList({ "2*.jpg" }, QDir::Files))
                removed = QFile::remove(scanFolder.path() + "/" + name);
        },
        Qt::DirectConnection);
    worker->cmdFromUi(
        UIStruct::CMD_Scan, QString(), QVariant::fromValue(settings(0, 2, 4, userFolder.path())));
    // Without a removal the checks below would say nothing about a vanished page, so the test ends
    // here.
    ASSERT_TRUE(removed);
    EXPECT_EQ(answers.take().at(0).result, 102);
    for (const Answer &update : answers.updates())
        EXPECT_NE(
            update.data.value<UIStruct_ScanPara>().state, UIStruct::CMDState_scanPageComplete);
    // The steps after the removal must not create the page file anew under its old name.
    EXPECT_TRUE(QDir(scanFolder.path()).entryList({ "2*.jpg" }, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(userFolder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ScanCommands, AFailedPdfIsToldWithItsReason)
{
    ASSERT_FALSE(readOnlyFolder().isEmpty());
    worker->cmdFromUi(
        UIStruct::CMD_Scan, QString(), QVariant::fromValue(settings(0, 2, 4, userFolder.path())));
    const QString pageFile = QString::fromUtf8(lastUpdate().filename);
    answers.take();
    struct Case
    {
        const char *situation;
        QString file;
        int error;
    };
    // A missing folder is an error for the PDF command, whereas a scan makes the folder for its
    // copy. So the second case expects ENOENT and no file.
    const Case cases[] = {
        { "a read-only place", readOnly + "/scan.pdf", EROFS },
        { "a folder that is gone", userFolder.path() + "/gone/scan.pdf", ENOENT },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        UIStruct_pdf pdf;
        pdf.filename = c.file;
        pdf.filelist = QStringList { pageFile };
        worker->cmdFromUi(UIStruct::CMD_SavePDF, QString(), QVariant::fromValue(pdf));
        const Answer answer = answers.take().at(0);
        EXPECT_EQ(answer.result, -1);
        // The result is the same -1 as for an empty page list, so the system's text is what tells
        // the user why the file could not be written.
        EXPECT_EQ(answer.data.toString(), QString::fromLocal8Bit(std::strerror(c.error)));
        EXPECT_FALSE(QFile::exists(c.file));
    }
}
