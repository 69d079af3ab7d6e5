// The dispatcher's commands that go through CUPS and the status service: the
// search with its probe, the address change typed by the user and the
// automatic one, against a private cupsd, the simulated printer and a
// stand-in for the service's local socket.
#include "WorkerFixture.h"
#include "cups/ProcessRunner.h"
#include "files/UIConfig.h"
#include "net/KeyedHash.h"
#include "store/PrinterIpFile.h"
#include "support/CupsFixture.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QThread>

#include <thread>

namespace {

// The status service's address-repair socket: answers each request with the
// next byte of its script (the last one repeats) and keeps the requests.
class StandInService
{
public:
    explicit StandInService(std::vector<char> answers)
        : m_answers(std::move(answers))
        , m_thread([this] { run(); })
    {
        m_ready.acquire();
    }
    ~StandInService()
    {
        m_stop = true;
        m_thread.join();
    }
    std::vector<QByteArray> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    void run()
    {
        QLocalServer server;
        QLocalServer::removeServer(QStringLiteral("/tmp/qnzelserver"));
        server.listen(QStringLiteral("/tmp/qnzelserver"));
        m_ready.release();
        while (!m_stop) {
            if (!server.waitForNewConnection(50))
                continue;
            QLocalSocket *socket = server.nextPendingConnection();
            QByteArray request;
            while (request.size() < 193 && socket->waitForReadyRead(2000))
                request += socket->readAll();
            size_t served = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
                served = m_requests.size();
            }
            socket->write(QByteArray(1, m_answers.at(std::min(served, m_answers.size()) - 1)));
            socket->waitForBytesWritten(2000);
            socket->disconnectFromServer();
            delete socket;
        }
    }

    std::vector<char> m_answers;
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::vector<QByteArray> m_requests;
    QSemaphore m_ready;
    std::thread m_thread; // last: starts once the members above exist
};

QByteArray lpstatV()
{
    return runProcess(QStringLiteral("lpstat"), { QStringLiteral("-v") },
        { 10000, { QStringLiteral("LC_ALL=C") }, -1 })
        .output;
}

// A loopback address that never answers ping: the test's own network
// namespace routes it to nowhere. Only done inside tests/isolate, which
// marks its namespace, so the machine's own routes are never touched.
const QString silentAddress = QStringLiteral("127.0.0.99");

bool silenceAddress()
{
    if (!qEnvironmentVariableIsSet("QNZEL_ISOLATE_INSIDE"))
        return false;
    const ProcessResult route = runProcess(QStringLiteral("ip"),
        { QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("prohibit"),
            silentAddress + QStringLiteral("/32"), QStringLiteral("table"), QStringLiteral("local") },
        { 10000, {}, -1 });
    return route.finished && route.exitCode == 0;
}

} // namespace

class WorkerCups : public WorkerTest
{
protected:
    void SetUp() override
    {
        if (!silenceAddress())
            GTEST_SKIP() << "needs the network namespace of tests/isolate";
        cups = std::make_unique<CupsFixture>();
        ASSERT_TRUE(cups->isRunning());
        WorkerTest::SetUp();
    }
    void TearDown() override
    {
        worker.reset();
        cups.reset();
    }
    Worker::Options options() override
    {
        Worker::Options options = WorkerTest::options();
        options.serviceConnectMs = 2000;
        options.serviceIoMs = 2000;
        return options;
    }
    bool setDefault(const QString &queue)
    {
        const ProcessResult result = runProcess(
            QStringLiteral("lpadmin"), { QStringLiteral("-d"), queue }, { 10000, {}, -1 });
        return result.finished && result.exitCode == 0;
    }
    std::vector<Answer> searchAndSelect(const QString &name)
    {
        worker->cmdFromUi(UIStruct::CMD_GetPrinters);
        worker->cmdFromUi(UIStruct::CMD_SetCurrentPrinter, name);
        return answers.take();
    }

    std::unique_ptr<CupsFixture> cups;
};

// Listed in CUPS's order, each announced at once with online false; the
// probe pings network printers and stops after the first online default.
TEST_F(WorkerCups, SearchListsSupportedPrintersAndProbesUpToTheDefault)
{
    ASSERT_TRUE(cups->addQueue(QStringLiteral("Aaron"), QStringLiteral("socket://127.0.0.99:9100")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("Alpha"), QStringLiteral("socket://127.0.0.5:9100")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("Beta"), QStringLiteral("socket://127.0.0.6:9100")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("Gamma"), QStringLiteral("socket://127.0.0.7:9100")));
    ASSERT_TRUE(
        cups->addQueue(QStringLiteral("Zürich"), QStringLiteral("socket://127.0.0.8:9100")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("Link"), QStringLiteral("socket://[fe80::1]:9100")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("Plain"), QStringLiteral("socket://127.0.0.9:9100"),
        CupsFixture::Driver::Raw));
    ASSERT_TRUE(setDefault(QStringLiteral("Beta")));

    worker->cmdFromUi(UIStruct::CMD_GetPrinters);
    const std::vector<Answer> got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cmd, UIStruct::CMD_GetPrinters);
    EXPECT_EQ(got[0].result, 0);
    const QList<UIStruct_device> list = got[0].data.value<QList<UIStruct_device>>();

    struct Expected
    {
        const char *name;
        bool online, isDefault;
    };
    // Those after the default printer that answered are never probed.
    const Expected expected[] = { { "Aaron", false, false }, { "Alpha", true, false },
        { "Beta", true, true }, { "Gamma", false, false }, { "Zürich", false, false } };
    ASSERT_EQ(list.size(), 5);
    const std::vector<Answer> updates = answers.updates();
    ASSERT_EQ(updates.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(list[i].online, expected[i].online);
        EXPECT_EQ(list[i].is_default, expected[i].isDefault);
        EXPECT_EQ(list[i].model, QString::fromLatin1(CupsFixture::nickName));
        EXPECT_TRUE(list[i].mfp && list[i].support_duplex && list[i].support_wifi
            && list[i].support_net && list[i].support_safe && list[i].is_dark);
        const UIStruct_device announced = updates[size_t(i)].data.value<UIStruct_device>();
        EXPECT_EQ(announced.name, list[i].name);
        EXPECT_FALSE(announced.online);
    }
    EXPECT_EQ(list[1].url, QStringLiteral("socket://127.0.0.5:9100"));

    // A UTF-8 queue name reaches the device layer as UTF-8.
    worker->cmdFromUi(UIStruct::CMD_SetCurrentPrinter, QStringLiteral("Zürich"));
    const std::vector<Answer> selected = answers.take();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[1].result, 0);
    EXPECT_EQ(selected[1].data.value<UIStruct_device>().name, QStringLiteral("Zürich"));
}

TEST_F(WorkerCups, NoSchedulerGivesAnEmptyList)
{
    cups->stop();
    worker->cmdFromUi(UIStruct::CMD_GetPrinters);
    const std::vector<Answer> got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].result, 0);
    EXPECT_TRUE(got[0].data.value<QList<UIStruct_device>>().isEmpty());
}

TEST_F(WorkerCups, ChangIpRepointsTheQueue)
{
    ASSERT_TRUE(
        cups->addQueue(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100")));
    searchAndSelect(QStringLiteral("office"));
    // The printer, moved to 127.0.0.9.
    sim::SimPrinter moved("127.0.0.9");
    ASSERT_TRUE(moved.start());

    // An address that does not answer ping changes nothing.
    UIStruct_changeip change;
    change.ip = silentAddress;
    worker->cmdFromUi(UIStruct::CMD_ChangIp, QString(), QVariant::fromValue(change));
    std::vector<Answer> got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].result, UIStruct::Not_Support_CMD);
    EXPECT_EQ(got[0].data.value<UIStruct_changeip>().ischangeIPSuccess, 0);
    EXPECT_NE(lpstatV().indexOf("office: socket://127.0.0.5:9100\n"), -1);

    // A zero byte after an address that would answer: the whole text is
    // judged, not what stands before the zero.
    change.ip = QString::fromLatin1("127.0.0.9\0 -x", 14);
    worker->cmdFromUi(UIStruct::CMD_ChangIp, QString(), QVariant::fromValue(change));
    got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].result, UIStruct::Not_Support_CMD);
    EXPECT_NE(lpstatV().indexOf("office: socket://127.0.0.5:9100\n"), -1);

    change.ip = QStringLiteral(" 127.0.0.9 ");
    worker->cmdFromUi(UIStruct::CMD_ChangIp, QString(), QVariant::fromValue(change));
    got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cmd, UIStruct::CMD_ChangIp);
    EXPECT_EQ(got[0].result, 0);
    EXPECT_EQ(got[0].data.value<UIStruct_changeip>().ischangeIPSuccess, 1);
    EXPECT_NE(lpstatV().indexOf("office: socket://127.0.0.9:9100\n"), -1) << lpstatV().constData();
    // The list was searched again: the current printer is the re-pointed queue.
    EXPECT_EQ(worker->deviceList().value(0).url, QStringLiteral("socket://127.0.0.9:9100"));
}

// lpadmin refused the change (a user outside the lpadmin group), or there is
// no scheduler to make it: the panel is told the address was not changed.
TEST_F(WorkerCups, ChangIpAnswersFailureWhenTheQueueCannotChange)
{
    ASSERT_TRUE(
        cups->addQueue(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100")));
    searchAndSelect(QStringLiteral("office"));
    sim::SimPrinter moved("127.0.0.9");
    ASSERT_TRUE(moved.start());
    ASSERT_TRUE(cups->restartRefusingChanges());

    UIStruct_changeip change;
    change.ip = QStringLiteral("127.0.0.9");
    worker->cmdFromUi(UIStruct::CMD_ChangIp, QString(), QVariant::fromValue(change));
    std::vector<Answer> got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].result, int(UIStruct::Not_Support_CMD));
    EXPECT_EQ(got[0].data.value<UIStruct_changeip>().ischangeIPSuccess, 0);
    EXPECT_NE(lpstatV().indexOf("office: socket://127.0.0.5:9100\n"), -1) << lpstatV().constData();
    EXPECT_EQ(worker->changIpByPrinterName(QStringLiteral("127.0.0.9")), 0);

    cups->stop();
    worker->cmdFromUi(UIStruct::CMD_ChangIp, QString(), QVariant::fromValue(change));
    got = answers.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].result, int(UIStruct::Not_Support_CMD));
    EXPECT_EQ(got[0].data.value<UIStruct_changeip>().ischangeIPSuccess, 0);
}

// A typed address is taken only when the queue's own printer answers there,
// as the automatic change identifies it: a device id of a supported model
// and, where the status service recorded the queue's printer, its serial
// number. Anything else is told as a failed change and leaves the queue.
TEST_F(WorkerCups, ChangIpTakesOnlyTheQueuesPrinter)
{
    const QString office = QStringLiteral("office");
    const QString officeUri = QStringLiteral("socket://127.0.0.5:9100");
    const char *const officeSerial = "QZ0FFICE001";
    ASSERT_TRUE(cups->addQueue(office, officeUri));
    searchAndSelect(office);

    struct Case
    {
        const char *name;
        const char *address;
        // What answers at the address besides ping: nothing (null), or a
        // simulated printer with this serial number and device id ("": the
        // simulator's own, a supported model).
        const char *serial;
        const char *deviceId;
        bool serialKnown; // the address file holds the queue's serial hash
        bool taken;
    };
    const Case cases[] = {
        { "a host that answers ping but is no printer", "127.0.0.9", nullptr, nullptr, false,
            false },
        { "another printer of the family", "127.0.0.10", "QZ0THER0002", "", true, false },
        { "the queue's serial on a model that is not served", "127.0.0.11", officeSerial,
            "MFG:NORVEL;CMD:RASTER;MDL:RK40A-GXR;CLS:PRINTER;DES:NORVEL RK40A-GXR;", true, false },
        { "the queue's printer at its new address", "127.0.0.12", officeSerial, "", true, true },
        { "no serial recorded: a printer of the family", "127.0.0.13", "QZ0THER0002", "", false,
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cups->addQueue(office, officeUri));
        QFile::remove(QString::fromLatin1(UIConfig::print_ipinfo_file));
        if (c.serialKnown) {
            PrinterIpInfo entry;
            entry.name = office;
            entry.ip = QStringLiteral("127.0.0.5");
            entry.deviceUri = officeUri;
            entry.snStr = computeSha256Hash(QString::fromLatin1(officeSerial));
            entry.macStr = computeSha256Hash(QStringLiteral("02:00:00:00:00:05"));
            ASSERT_TRUE(PrinterIpFile().store(office, entry, false));
        }
        std::unique_ptr<sim::SimPrinter> there;
        if (c.serial) {
            there = std::make_unique<sim::SimPrinter>(c.address);
            there->status().setSerial(c.serial);
            if (*c.deviceId)
                there->status().setDeviceId(c.deviceId);
            ASSERT_TRUE(there->start());
        }

        UIStruct_changeip change;
        change.ip = QString::fromLatin1(c.address);
        worker->cmdFromUi(UIStruct::CMD_ChangIp, QString(), QVariant::fromValue(change));
        const std::vector<Answer> got = answers.take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].result, c.taken ? 0 : int(UIStruct::Not_Support_CMD));
        EXPECT_EQ(got[0].data.value<UIStruct_changeip>().ischangeIPSuccess, c.taken ? 1 : 0);
        const QByteArray expected
            = "office: socket://" + QByteArray(c.taken ? c.address : "127.0.0.5") + ":9100\n";
        EXPECT_NE(lpstatV().indexOf(expected), -1) << lpstatV().constData();
    }
}

TEST_F(WorkerCups, AutoChangIpAsksTheServiceUpToFiveTimes)
{
    ASSERT_TRUE(
        cups->addQueue(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100")));

    // No printer chosen yet: an answer, and nobody is asked.
    {
        StandInService service({ 1 });
        worker->cmdFromUi(UIStruct::CMD_AutoChangIp);
        const std::vector<Answer> got = answers.take();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].cmd, UIStruct::CMD_AutoChangIp);
        EXPECT_EQ(got[0].result, 0);
        EXPECT_FALSE(got[0].data.value<UIStruct_autochangeip_settings>().ischangeIPSuccess);
        EXPECT_EQ(got[1].cmd, UIStruct::CMD_GetStatus);
        EXPECT_TRUE(service.requests().empty());
    }

    searchAndSelect(QStringLiteral("office"));
    {
        StandInService service({ 0, 0, 1 });
        worker->cmdFromUi(UIStruct::CMD_AutoChangIp);
        const std::vector<Answer> got = answers.take();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].cmd, UIStruct::CMD_AutoChangIp);
        EXPECT_EQ(got[0].result, 1);
        EXPECT_TRUE(got[0].data.value<UIStruct_autochangeip_settings>().ischangeIPSuccess);
        EXPECT_EQ(got[1].cmd, UIStruct::CMD_GetStatus);
        const std::vector<QByteArray> requests = service.requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].mid(65, 7), QByteArray("office\0", 7));
    }
    {
        StandInService service({ 0 });
        worker->cmdFromUi(UIStruct::CMD_AutoChangIp);
        const std::vector<Answer> got = answers.take();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].result, 0);
        EXPECT_FALSE(got[0].data.value<UIStruct_autochangeip_settings>().ischangeIPSuccess);
        std::vector<int> lastFlags;
        for (const QByteArray &request : service.requests())
            lastFlags.push_back(request.at(0));
        EXPECT_EQ(lastFlags, (std::vector<int> { 0, 0, 0, 0, 1 }));
    }
}

TEST_F(WorkerCups, AutoChangIpLeavesUsbPrintersAlone)
{
    ASSERT_TRUE(cups->addQueue(
        QStringLiteral("desk"), QStringLiteral("usb://NORVEL/Tessiro%20M3?serial=1")));
    searchAndSelect(QStringLiteral("desk"));
    StandInService service({ 1 });
    worker->cmdFromUi(UIStruct::CMD_AutoChangIp);
    EXPECT_TRUE(answers.take().empty());
    EXPECT_TRUE(service.requests().empty());
}
