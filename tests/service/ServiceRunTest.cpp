// The service program as it runs: started in the test's own namespace with a
// private cupsd whose queues point at a simulated printer on 127.0.0.2 and at
// nobody on 127.0.0.3; its request socket, its status file and its
// address-repair socket seen from outside, as the print path, the panel and
// another user see them.
#include "files/UIConfig.h"
#include "ipc/IpInfo.h"
#include "printer-sim/SimPrinter.h"
#include "store/SettingsFile.h"
#include "store/StatusManager.h"
#include "support/CupsFixture.h"
#include "support/TreeProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *const serviceSocket = "/tmp/qnzeltransrw_m3";
const char *const serviceLock = "/tmp/.qnzelservice_locker_m3";
const QString repairSocket = QStringLiteral("/tmp/qnzelserver");
constexpr uid_t nobody = 65534;

// One request on the service socket, as the print path sends it: the reply's
// length in `reply`, or -1 when nobody listens. Plain system calls only, so
// that a forked child may use it.
ssize_t rawAsk(const char *text, size_t length, char *reply, size_t room)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, serviceSocket);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval limit { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    (void)!::write(fd, text, length);
    size_t total = 0;
    ssize_t got;
    while (total < room && (got = ::read(fd, reply + total, room - total)) > 0)
        total += size_t(got);
    ::close(fd);
    return ssize_t(total);
}

// The reply text ("" when the service closed without one, "<no service>"
// when nobody listens).
QByteArray ask(const QByteArray &text)
{
    char reply[2048];
    const ssize_t length = rawAsk(text.constData(), size_t(text.size()), reply, sizeof reply);
    return length < 0 ? QByteArray("<no service>") : QByteArray(reply, int(length));
}

// The same request from another user's process.
QByteArray askAs(uid_t user, const QByteArray &text)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
            ::_exit(2);
        char reply[2048];
        const ssize_t length = rawAsk(text.constData(), size_t(text.size()), reply, sizeof reply);
        if (length > 0)
            (void)!::write(pipeFds[1], reply, size_t(length));
        ::_exit(length < 0 ? 1 : 0);
    }
    ::close(pipeFds[1]);
    QByteArray reply;
    char chunk[1024];
    ssize_t got;
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0)
        reply.append(chunk, int(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child failed>";
    return reply;
}

bool storedInfo(const char *name, PrinterInfo_struct *info)
{
    *info = {};
    return StatusManager().getPrinterInfoFromFile(name, info) == 0;
}

QByteArray deviceIdWithToner(int toner)
{
    sim::StatusModel model;
    model.setTonerK(uint8_t(toner));
    return QByteArray::fromStdString(model.deviceId());
}

// An address-repair exchange: the bytes sent, how long to wait, and the
// answer ("" when the service dropped the connection without one).
QByteArray repair(const QList<QByteArray> &writes, int answerWaitMs = 5000, int pauseMs = 0)
{
    QLocalSocket socket;
    socket.connectToServer(repairSocket);
    if (!socket.waitForConnected(2000))
        return "<no server>";
    for (const QByteArray &bytes : writes) {
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
        if (pauseMs > 0)
            QThread::msleep(ulong(pauseMs));
    }
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < answerWaitMs && socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(100))
            answer += socket.readAll();
        if (!answer.isEmpty())
            break;
    }
    answer += socket.readAll();
    return answer;
}

QByteArray ipInfo(const QByteArray &name, uint8_t last = 0)
{
    IpInfo info {};
    info.last = last;
    info.ip[0] = '1';
    std::memcpy(
        info.printerName, name.constData(), std::min(sizeof info.printerName, size_t(name.size())));
    return QByteArray(reinterpret_cast<const char *>(&info), int(sizeof info));
}

// Where each thread of a process waits ("name: kernel function"), for a
// service that has not ended in time.
std::string threadsOf(qint64 pid)
{
    std::string where;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks + "/" + task + "/comm");
        QFile wchan(tasks + "/" + task + "/wchan");
        name.open(QIODevice::ReadOnly);
        wchan.open(QIODevice::ReadOnly);
        where
            += name.readAll().trimmed().toStdString() + ": " + wchan.readAll().toStdString() + "\n";
    }
    return where;
}

// How long the service may take to end: a 2-core CI machine runs eight tests
// side by side, the emulated ones among them.
constexpr int endWaitMs = 60000;

class ServiceRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        cups = new CupsFixture;
        ASSERT_TRUE(cups->isRunning());
        ASSERT_TRUE(cups->addQueue(QStringLiteral("Answering"), "socket://127.0.0.2:9100"));
        ASSERT_TRUE(cups->addQueue(QStringLiteral("Silent"), "socket://127.0.0.3:9100"));
        ASSERT_TRUE(cups->addQueue(QStringLiteral("Desk"), "usb://NORVEL/Tessiro%20M3?serial=Q1"));
        ASSERT_TRUE(cups->addQueue(
            QStringLiteral("Other"), "socket://127.0.0.4:9100", CupsFixture::Driver::Raw));
        printer = new sim::SimPrinter("127.0.0.2");
        printer->status().setTonerK(77);
        ASSERT_TRUE(printer->start());
        service = startService();
        ASSERT_TRUE(service->waitForStarted(5000));
        ASSERT_TRUE(waitFor([] { return QFile::exists(QString::fromLatin1(serviceSocket)); }));
    }
    static void TearDownTestSuite()
    {
        if (service && service->state() != QProcess::NotRunning) {
            service->kill();
            service->waitForFinished(5000);
        }
        delete service;
        delete printer;
        delete cups;
    }

    static QProcess *startService()
    {
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        startTreeProgram(*process, QStringLiteral(QNZEL_SERVICE));
        return process;
    }

    template <typename Condition> static bool waitFor(Condition condition, int ms = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms)
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    static CupsFixture *cups;
    static sim::SimPrinter *printer;
    static QProcess *service;
};

CupsFixture *ServiceRun::cups = nullptr;
sim::SimPrinter *ServiceRun::printer = nullptr;
QProcess *ServiceRun::service = nullptr;

} // namespace

TEST_F(ServiceRun, StatusFileShowsAnsweringAndSilentPrinters)
{
    PrinterInfo_struct answering {};
    PrinterInfo_struct silent {};
    EXPECT_TRUE(waitFor([&] {
        return storedInfo("Answering", &answering) && answering.printer.isConnected
            && answering.printer.status == 0 && storedInfo("Silent", &silent)
            && silent.printer.status == -1;
    })) << "Answering: connected "
        << answering.printer.isConnected << " status " << answering.printer.status
        << "; Silent: status " << silent.printer.status;
    EXPECT_EQ(answering.status.TonelStatusLevelK, 77);
    EXPECT_STREQ(answering.printer.connectTo, "127.0.0.2");
    EXPECT_FALSE(silent.printer.isConnected);
    EXPECT_STREQ(silent.printer.connectTo, "127.0.0.3");

    // Only queues of supported models are watched.
    PrinterInfo_struct other {};
    EXPECT_FALSE(storedInfo("Other", &other));
}

TEST_F(ServiceRun, RequestSocketCommands)
{
    ASSERT_TRUE(waitFor([] {
        PrinterInfo_struct info {};
        return storedInfo("Silent", &info);
    }));
    struct Case
    {
        const char *name;
        QByteArray request;
        QByteArray reply;
    };
    const Case cases[] = {
        { "another letter case is echoed", "QUIT", "QUIT" },
        { "no command before the separator", "://quit", "://quit" },
        { "start is answered with its own text", "start://job=7", "start://job=7" },
        { "result likewise", "result://job=7&state=done", "result://job=7&state=done" },
        { "unknown command", "hello://there", "hello://there" },
        { "report for a watched queue", "dvid://Silent?uri=x&deviceid=" + deviceIdWithToner(42),
            "didok" },
        { "report for a queue we do not watch", "dvid://Nobody?deviceid=" + deviceIdWithToner(42),
            "didok" },
        { "report without a status field", "dvid://Answering?deviceid=MFG:NORVEL;", "didok" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(ask(c.request), c.reply);
        EXPECT_LT(timer.elapsed(), 2000);
    }

    // The report for Silent is stored (its status part stays until a
    // successful read replaces it); none appears for Nobody.
    // A report is stored beside the thread that serves the socket, a moment later.
    PrinterInfo_struct silent {};
    EXPECT_TRUE(waitFor(
        [&] { return storedInfo("Silent", &silent) && silent.status.TonelStatusLevelK == 42; }));
    // A report says the printer answers: connected, status 0, until the
    // service's own read of the silent printer says otherwise. That read may
    // come between a report and the look at it, hence a few reports.
    bool told = false;
    for (int report = 0; report < 3 && !told; ++report) {
        ASSERT_EQ(ask("dvid://Silent?deviceid=" + deviceIdWithToner(43)), "didok");
        told = waitFor(
            [&] {
                return storedInfo("Silent", &silent) && silent.printer.status == 0
                    && silent.printer.isConnected && silent.status.TonelStatusLevelK == 43;
            },
            3000);
    }
    EXPECT_TRUE(told) << "status " << silent.printer.status << ", connected "
                      << silent.printer.isConnected;
    EXPECT_STREQ(silent.printer.name, "Silent");
    EXPECT_STREQ(silent.printer.deviceUri, "socket://127.0.0.3:9100");
    PrinterInfo_struct unlisted {};
    EXPECT_FALSE(storedInfo("Nobody", &unlisted));
}

TEST_F(ServiceRun, AnotherUserCannotCommand)
{
    EXPECT_EQ(askAs(nobody, "quit"), "quit");
    EXPECT_EQ(askAs(nobody, "dvid://Silent?deviceid=" + deviceIdWithToner(13)),
        "dvid://Silent?deviceid=" + deviceIdWithToner(13));
    EXPECT_EQ(askAs(nobody, "start://job"), "start://job");
    EXPECT_EQ(service->state(), QProcess::Running);
    EXPECT_EQ(ask("start://x"), "start://x");
    PrinterInfo_struct silent {};
    ASSERT_TRUE(storedInfo("Silent", &silent));
    EXPECT_NE(silent.status.TonelStatusLevelK, 13);
}

TEST_F(ServiceRun, SilentClientHoldsNothing)
{
    // Connects and says nothing; the next request is served all the same.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, serviceSocket);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ask("start://after"), "start://after");
    EXPECT_LT(timer.elapsed(), 5000);
    ::close(fd);

    // Likewise on the address-repair socket: half a request, then silence.
    QLocalSocket half;
    half.connectToServer(repairSocket);
    ASSERT_TRUE(half.waitForConnected(2000));
    half.write(ipInfo("Answering").left(40));
    half.waitForBytesWritten(1000);
    timer.restart();
    EXPECT_EQ(repair({ ipInfo("Nobody") }), QByteArray(1, '\0'));
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST_F(ServiceRun, AddressRepairRequests)
{
    ASSERT_TRUE(waitFor([] {
        PrinterInfo_struct info {};
        return storedInfo("Answering", &info);
    }));
    // Answering's entry as the status loop leaves it once the panel asked
    // and the queue was re-pointed from an older address: the next request
    // is told of the change. One whole write, so that the status loop, which
    // rewrites the file, never sees half of it.
    const QString entry = QStringLiteral("printer/ipv4/Answering/");
    const SettingsFile::Keys keys = {
        { entry + "name", "Answering" },
        { entry + "ip", "127.0.0.9" },
        { entry + "deviceUri", "socket://127.0.0.9:9100" },
        { entry + "makeAndModel", "NORVEL Tessiro M3" },
        { entry + "flag", SettingsFile::text(false) },
        { entry + "snStr", QString(64, 'a') },
        { entry + "macStr", QString(64, 'b') },
        { entry + "vopflag", SettingsFile::text(true) },
        { entry + "vopnotice", SettingsFile::text(false) },
    };
    ASSERT_TRUE(SettingsFile(UIConfig::print_ipinfo_file, IniText::Codec::Utf8).write(keys));

    struct Case
    {
        const char *name;
        QList<QByteArray> writes;
        // The answer byte, or -1 for none.
        int answer;
    };
    const QByteArray full = ipInfo("Answering");
    const Case cases[] = {
        { "full request for a network printer whose address changed", { full }, 1 },
        { "the same request again: a change is told once", { full }, 0 },
        { "unknown printer: answered at once", { ipInfo("Nobody") }, 0 },
        { "USB printer: nothing to repair", { ipInfo("Desk") }, 0 },
        { "name of 128 characters without terminator", { ipInfo(QByteArray(128, 'n')) }, 0 },
        { "extra bytes after the request", { ipInfo("Nobody") + QByteArray(20, 'x') }, 0 },
        { "request split in two writes", { full.left(100), full.mid(100) }, 0 },
        { "15 bytes: dropped without answer", { full.left(15) }, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A request about a network printer pings it, more than once.
        const QByteArray answer = repair(c.writes, 60000, c.writes.size() > 1 ? 200 : 0);
        if (c.answer < 0)
            EXPECT_TRUE(answer.isEmpty()) << answer.toHex().constData();
        else
            EXPECT_EQ(answer, QByteArray(1, char(c.answer)));
    }
}

TEST_F(ServiceRun, SecondInstanceLeavesTheFirstAlone)
{
    std::unique_ptr<QProcess> second(startService());
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(QFile::exists(QString::fromLatin1(serviceLock)));
    EXPECT_TRUE(QFile::exists(QString::fromLatin1(serviceSocket)));
    EXPECT_EQ(ask("start://still"), "start://still");
    EXPECT_EQ(repair({ ipInfo("Nobody") }), QByteArray(1, '\0'));
}

// Last: ends the service.
TEST_F(ServiceRun, QuitEndsTheService)
{
    EXPECT_EQ(ask("quit://now"), "service exited");
    ASSERT_TRUE(service->waitForFinished(endWaitMs)) << threadsOf(service->processId());
    EXPECT_EQ(service->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(serviceSocket)));
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(serviceLock)));
    EXPECT_EQ(ask("start://x"), "<no service>");

    // SIGINT and SIGHUP end it the same way.
    for (int signalNumber : { SIGINT, SIGHUP }) {
        SCOPED_TRACE(signalNumber);
        std::unique_ptr<QProcess> again(startService());
        ASSERT_TRUE(waitFor([] { return ask("start://up") == "start://up"; }));
        ::kill(pid_t(again->processId()), signalNumber);
        ASSERT_TRUE(again->waitForFinished(endWaitMs)) << threadsOf(again->processId());
        EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(again->exitCode(), 0);
        EXPECT_FALSE(QFile::exists(QString::fromLatin1(serviceSocket)));
    }
}
