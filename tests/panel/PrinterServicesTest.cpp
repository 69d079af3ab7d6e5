// The bridge's services of the current printer, against a private cupsd whose
// raw queue hands its jobs to a listener on loopback. The test page: the
// picture of each model family arrives byte for byte, the job completes, and
// no copy is left behind. A page's edit: saved while the screens wait, its
// result also reaching them as a command result.
#include "AppConfig.h"
#include "DeviceStatus.h"
#include "PanelTestSupport.h"
#include "UInterface.h"
#include "VXQmlInterface.h"
#include "cups/ProcessRunner.h"
#include "support/CupsFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The printer's raw port: keeps every job it is sent.
class JobListener : public QObject
{
public:
    // One connection counts as one job: its bytes are gathered as they come and join the list only
    // when the sender disconnects, so jobs() never shows a half-received one.
    JobListener()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Each connection has its own buffer, shared by the two lambdas below and freed by
                // the disconnect one.
                auto *received = new QByteArray;
                connect(socket, &QTcpSocket::readyRead, this,
                    [socket, received] { received->append(socket->readAll()); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
                    // Bytes may still be unread when the connection closes; without this read the
                    // job could lose its end.
                    received->append(socket->readAll());
                    m_jobs << *received;
                    delete received;
                    // The socket is still emitting its own signal here, so it may not be deleted
                    // on the spot.
                    socket->deleteLater();
                });
            }
        });
    }
    // Port 0 lets the system pick a free one, so port() is of use only after this has succeeded.
    bool listen() { return m_server.listen(QHostAddress(QStringLiteral("127.0.0.5")), 0); }
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> jobs() const { return m_jobs; }

private:
    QTcpServer m_server;
    QList<QByteArray> m_jobs;
};

// CUPS lists cancelled and aborted jobs among the completed ones too, so the state of each is
// checked. The 0 asks for the jobs of all users.
int completedJobs(const char *queue)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs(&jobs, queue, 0, CUPS_WHICHJOBS_COMPLETED);
    int completed = 0;
    for (int i = 0; i < count; ++i)
        completed += jobs[i].state == IPP_JSTATE_COMPLETED;
    cupsFreeJobs(count, jobs);
    return completed;
}

// The picture as the panel writes it for CUPS: the resource encoded as JPEG.
QByteArray pictureBytes(const char *resource)
{
    // Each picture is encoded once and kept; the buffer writes straight into the map's entry
    // through the reference.
    static std::map<std::string, QByteArray> made;
    QByteArray &bytes = made[resource];
    if (bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage(QString::fromLatin1(resource)).save(&buffer, "JPG");
    }
    return bytes;
}

// Hidden and system entries are listed too, so a leftover shows whatever its name or kind.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Joins a private cupsd, a raw queue and the listener behind it to a bridge. The listener must be
// listening before the queue is added, because its port is part of the queue's address. Members go
// in reverse order, so the bridge ends before the listener, the scan folder and the cupsd it uses.
class PrinterServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cups.isRunning());
        ASSERT_TRUE(listener.listen());
        ASSERT_TRUE(cups.addQueue(QStringLiteral("raw"),
            QStringLiteral("socket://127.0.0.5:%1").arg(listener.port()),
            CupsFixture::Driver::Raw));
        Worker::Options options;
        options.startPoll = false;
        options.temporaryScanFolder = scanFolder.path();
        bridge = std::make_unique<VXQmlInterface>(std::move(options));
    }
    void TearDown() override
    {
        // Both are global to the process, so a value left here would reach the next test.
        printerModleName.set(QString());
        g_tmp_scan_dir.clear();
    }

    // Makes the queue the current printer, as choosing it on the screens does.
    void choose(const QString &queue, const QString &model)
    {
        bool answered = false;
        const QMetaObject::Connection connection
            = QObject::connect(bridge.get(), &VXQmlInterface::cmdResult,
                [&](int cmd, int, QString) { answered |= cmd == UIStruct::CMD_SetCurrentPrinter; });
        bridge->relay()->connectDevice(queue);
        // An expectation rather than an assertion: after a timeout the function still reaches the
        // disconnect, without which the lambda would keep a reference to a local that is gone.
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        QObject::disconnect(connection);
        // Set after the answer, so the test's model replaces whatever the choice may have stored.
        printerModleName.set(model);
    }

    CupsFixture cups; // before anything in this process asks libcups
    QTemporaryDir scanFolder;
    JobListener listener;
    std::unique_ptr<VXQmlInterface> bridge;
};

} // namespace

TEST_F(PrinterServices, EachFamilysPicturePrintedAndNoCopyLeft)
{
    // The rows cover both states of the scan folder setting, set and empty, and an empty model
    // name, which gets the same picture as the M7.
    struct Case
    {
        const char *model;
        const char *picture;
        bool inScanFolder; // else the temporary folder
    } cases[] = {
        { "NORVEL Tessiro M3 Series", ":/images/test-page-m3-rtw.jpg", true },
        { "NORVEL Tessiro M7 Series", ":/images/test-page.jpg", false },
        { "NORVEL RK40A-GVT Series", ":/images/test-page-GVT.jpg", true },
        { "", ":/images/test-page.jpg", false },
    };
    choose(QStringLiteral("raw"), QString());
    // Taken once the queue is chosen, so that what is already there does not count as a copy left
    // behind.
    const QStringList tmpBefore = entriesOf(QDir::tempPath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        printerModleName.set(QString::fromLatin1(c.model));
        g_tmp_scan_dir = c.inScanFolder ? scanFolder.path() : QString();
        // Jobs add up over the four cases, so each case waits for growth over these counts, not
        // for a fixed number.
        const int jobs = listener.jobs().size();
        const int completed = completedJobs("raw");
        gbprintTestPageStatus = false;

        // Starts out non-empty, so the empty reason below proves that the call cleared it.
        QString reason = QStringLiteral("not asked");
        EXPECT_EQ(bridge->printTestPage(&reason), 0);
        EXPECT_EQ(reason, QString()) << "sent";
        EXPECT_TRUE(gbprintTestPageStatus) << "the status reads it as printing";
        ASSERT_TRUE(waitUntil([&] { return listener.jobs().size() > jobs; }, 60000));
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole pictures.
        EXPECT_TRUE(listener.jobs().last() == pictureBytes(c.picture)) << "the picture, unchanged";
        // The listener can have the bytes before CUPS marks the job completed, so this is a wait
        // of its own, and the folders are looked at after it.
        EXPECT_TRUE(waitUntil([&] { return completedJobs("raw") > completed; }, 30000));
        EXPECT_EQ(entriesOf(scanFolder.path()), QStringList());
        EXPECT_EQ(entriesOf(QDir::tempPath()), tmpBefore);
    }
}

TEST_F(PrinterServices, NothingPrintedWithoutAQueueAndRefusalsLoggedWithCupsText)
{
    LogCapture log;
    // The return value is 0 for refusals as well, so the log and the reason are what tell them
    // apart from a page that was sent.
    EXPECT_EQ(bridge->printTestPage(), 0) << "no current printer";
    EXPECT_TRUE(log.contains(QStringLiteral("mydest or dest.name was nullpointer")));
    // Emptied so that the next match can only come from the next call.
    log.clear();
    EXPECT_FALSE(bridge->printTestPageWhyNotSent().isEmpty()) << "the user is told it was not sent";
    EXPECT_TRUE(log.contains(QStringLiteral("mydest or dest.name was nullpointer")));

    // No queue of this name was added. Choosing it is still answered, and printing then ends as it
    // does with no printer.
    choose(QStringLiteral("gone"), QStringLiteral("NORVEL Tessiro M3 Series"));
    log.clear();
    EXPECT_EQ(bridge->printTestPage(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("mydest or dest.name was nullpointer")));
    EXPECT_TRUE(log.contains(QStringLiteral("printerModleName :"))) << "named all the same";

    // A queue that takes no jobs: CUPS's own words reach the log.
    ProcessOptions options;
    // The command is a process of its own and has to be pointed at the private cupsd's socket.
    options.environment = QStringList { QStringLiteral("CUPS_SERVER=") + cups.socketPath() };
    const ProcessResult reject
        = runProcess(QStringLiteral("cupsreject"), { QStringLiteral("raw") }, options);
    ASSERT_TRUE(reject.finished && reject.exitCode == 0) << reject.errors.constData();
    choose(QStringLiteral("raw"), QString());
    log.clear();
    QString reason;
    EXPECT_EQ(bridge->printTestPage(&reason), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("CUPS refused the test page")))
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("not accepting jobs")))
        << log.lines().join('\n').toStdString();
    // ... and to the user, who is told why the page did not go out.
    EXPECT_TRUE(reason.contains(QStringLiteral("not accepting jobs"))) << reason.toStdString();
    // A job that must not come cannot be waited for, so it gets half a second in which to show up.
    settle(500);
    EXPECT_TRUE(listener.jobs().isEmpty());
    EXPECT_EQ(entriesOf(QDir::tempPath()).filter(QStringLiteral("testpage")), QStringList());
}

TEST_F(PrinterServices, PageEditSavedWhileTheScreensWait)
{
    const QString page = scanFolder.filePath(QStringLiteral("p1.jpg"));
    // One flat colour passes through JPEG almost unchanged, so a single pixel in the middle can
    // stand for the whole page.
    QImage grey(40, 30, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    ASSERT_TRUE(grey.save(page, "JPG", 100));
    ASSERT_TRUE(grey.save(scanFolder.filePath(QStringLiteral("prvw_p1.jpg")), "JPG", 100));
    QTemporaryDir user;
    const QString copy = user.filePath(QStringLiteral("p1.jpg"));
    ASSERT_TRUE(QFile::copy(page, copy));
    const QString edited = bridge->getImageFilename(page, 0, 75, 50);
    // The three names are filled in by one arg() call, so a percent sign and digit inside a path
    // are not taken for another placeholder.
    const QString json = QStringLiteral(R"({"filename":"%1","target_filename":"%2",
        "save_filename":"%3","old_target_filename":"","brightness":75,"contrast":50,"angle":0})")
                             .arg(page, edited, copy);
    QList<int> results;
    QObject::connect(bridge.get(), &VXQmlInterface::cmdResult, [&](int cmd, int result, QString) {
        if (cmd == UIStruct::CMD_SaveImage)
            results << result;
    });

    EXPECT_EQ(bridge->saveImage(QStringLiteral("{\"filename\":1}")), -1) << "not a page";
    EXPECT_EQ(bridge->saveImage(json), -1) << "no current printer";
    choose(QStringLiteral("raw"), QString());
    EXPECT_EQ(bridge->saveImage(json), 0);
    settle(100);
    // Exactly one result after three calls: the two refused ones emitted none for this command,
    // and the pause above gave a late or repeated one time to arrive.
    EXPECT_EQ(results, QList<int> { 0 });
    const QImage saved(edited);
    ASSERT_FALSE(saved.isNull());
    // Grey 100 becomes 227; the margin of 3 for JPEG rounding lets 224 to 230 pass.
    EXPECT_NEAR(qRed(saved.pixel(20, 15)), 100 + 127, 3) << "brightness 75 adds 127";
    EXPECT_EQ(QImage(copy).pixel(20, 15), saved.pixel(20, 15)) << "the user's copy refreshed";
    // The preview's name carries the edit: angle 0, brightness 75, contrast 50.
    EXPECT_TRUE(QFileInfo::exists(scanFolder.filePath(QStringLiteral("prvw_0_75_50_p1.jpg"))));
}
