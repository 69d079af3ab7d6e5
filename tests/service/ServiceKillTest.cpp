// The service killed with SIGKILL again and again, most kills landing while
// it starts a helper program (ping, arp, ip, lpstat for the address checks
// of three simulated network printers, which a stand-in panel keeps asking
// about): nothing of a killed service may live on, so that every next start
// comes up and listens. QNZEL_SERVICE_KILLS sets the number of kills (40;
// a run by hand takes 200). And a restart that meets the instance lock
// still held by a child of the killed service.
#include "ipc/IpInfo.h"
#include "printer-sim/SimPrinter.h"
#include "support/ConnectUnix.h"
#include "support/CupsFixture.h"
#include "support/TreeProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *const requestSocket = "/tmp/qnzeltransrw_m3";
const char *const repairSocket = "/tmp/qnzelserver";
const char *const instanceLock = "/tmp/.qnzelservice_locker_m3";
const char *const printerNames[] = { "First", "Second", "Third" };

QByteArray exeOf(qint64 pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).toLocal8Bit();
}

// The children of every thread of the process.
std::vector<qint64> childrenOf(qint64 pid)
{
    std::vector<qint64> children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                children.push_back(child.trimmed().toLongLong());
        }
    }
    return children;
}

bool alive(qint64 pid)
{
    // A zombie waits for a reaper; it holds nothing.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

// A panel that keeps asking about the network printers, each question
// making the service check that printer's address with the host's tools.
class Asker
{
public:
    Asker()
        : thread([this] { run(); })
    { }
    ~Asker()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        for (unsigned round = 0; !stop; ++round) {
            IpInfo info {};
            info.ip[0] = '1';
            std::strncpy(info.printerName, printerNames[round % 3], sizeof info.printerName - 1);
            const int fd = connectUnix(repairSocket);
            if (fd < 0) {
                // Between a kill and the next start: nobody listens.
                ::poll(nullptr, 0, 20);
                continue;
            }
            (void)!::send(fd, &info, sizeof info, MSG_NOSIGNAL);
            pollfd entry { fd, POLLIN, 0 };
            for (int waited = 0; waited < 100 && !stop && ::poll(&entry, 1, 50) == 0; ++waited) { }
            ::close(fd);
        }
    }

    std::atomic<bool> stop { false };
    std::thread thread;
};

// A child that a killed service forked and that has not reached its exec:
// a root process that holds the instance lock (the service's own file,
// 0600) and never answers on the request socket, until it dies.
class DyingChild
{
public:
    DyingChild()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(instanceLock, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || ::fchmod(fd, 0600) != 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        holding = pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~DyingChild() { die(); }

    bool isHolding() const { return holding; }
    void die()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
    bool holding = false;
};

// Reads what the process says until it has said `text`, it ends, or `ms`
// pass; all it said so far is kept in `said`.
bool waitForSaying(QProcess &process, const QByteArray &text, QByteArray &said, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!said.contains(text) && timer.elapsed() < ms) {
        if (process.state() == QProcess::NotRunning && process.bytesAvailable() == 0)
            break;
        process.waitForReadyRead(100);
        said += process.readAll();
    }
    return said.contains(text);
}

} // namespace

// A restart that comes while a child of the killed service still holds the
// instance lock: nobody answers on the request socket, so no service runs.
// The start waits; when the child dies it takes the lock and runs, and when
// the lock stays held it fails, so that a supervisor tries again. Never does
// it end with 0, as if another service ran.
TEST(ServiceKill, RestartWhileAChildOfTheKilledServiceHoldsTheLock)
{
    struct Case
    {
        const char *name;
        bool childDies;
    };
    const Case cases[] = { { "the child dies", true }, { "the lock stays held", false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DyingChild child;
        ASSERT_TRUE(child.isHolding());
        QProcess service;
        service.setProcessChannelMode(QProcess::MergedChannels);
        startTreeProgram(service, QStringLiteral(QNZEL_SERVICE));
        ASSERT_TRUE(service.waitForStarted(5000));
        QByteArray said;
        EXPECT_TRUE(waitForSaying(service, "does not answer", said, 30000)) << said.constData();
        if (c.childDies) {
            child.die();
            QElapsedTimer timer;
            timer.start();
            while (!serviceAnswers(requestSocket) && timer.elapsed() < 30000
                && !service.waitForFinished(0))
                ::poll(nullptr, 0, 10);
            said += service.readAll();
            EXPECT_EQ(service.state(), QProcess::Running) << said.constData();
            EXPECT_TRUE(serviceAnswers(requestSocket));
            if (service.state() == QProcess::Running)
                ::kill(pid_t(service.processId()), SIGINT);
        }
        EXPECT_TRUE(service.waitForFinished(60000) || service.state() == QProcess::NotRunning);
        said += service.readAll();
        EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(service.exitCode(), c.childDies ? 0 : 1) << said.constData();
        if (!c.childDies) {
            EXPECT_TRUE(said.contains("stays held")) << said.constData();
        }
    }
}

TEST(ServiceKill, EveryStartAfterAKillComesUp)
{
    // The test follows the service's children by being their subreaper and
    // reading what each one runs, neither of which qemu-user offers: there
    // every child runs the emulator, and the reaper setting is refused.
    if (targetEmulator())
        GTEST_SKIP() << "qemu-user refuses PR_SET_CHILD_SUBREAPER; the host builds run this test";
    const int kills = qEnvironmentVariableIsSet("QNZEL_SERVICE_KILLS")
        ? qEnvironmentVariableIntValue("QNZEL_SERVICE_KILLS")
        : 40;
    CupsFixture cups;
    ASSERT_TRUE(cups.isRunning());
    std::vector<std::unique_ptr<sim::SimPrinter>> printers;
    for (int i = 0; i < 3; ++i) {
        const std::string address = "127.0.0." + std::to_string(i + 2);
        printers.push_back(std::make_unique<sim::SimPrinter>(address));
        ASSERT_TRUE(printers.back()->start());
        ASSERT_TRUE(cups.addQueue(QString::fromLatin1(printerNames[i]),
            QStringLiteral("socket://%1:9100").arg(QString::fromStdString(address))));
    }
    // What a killed service leaves running comes to us, so that we can see
    // it and end it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    Asker panel;
    QByteArray program;
    // A child that waits for a dead service for ever would outlive the test.
    struct Leftovers
    {
        const QByteArray &program;
        ~Leftovers()
        {
            for (qint64 child : childrenOf(::getpid())) {
                if (exeOf(child) == program) {
                    ::kill(pid_t(child), SIGKILL);
                    ::waitpid(pid_t(child), nullptr, 0);
                }
            }
        }
    } leftovers { program };

    int duringSpawn = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess service;
        service.setProcessChannelMode(QProcess::MergedChannels);
        startTreeProgram(service, QStringLiteral(QNZEL_SERVICE));
        ASSERT_TRUE(service.waitForStarted(5000));
        const qint64 pid = service.processId();
        QElapsedTimer timer;
        timer.start();
        while (!serviceAnswers(requestSocket) && timer.elapsed() < 30000
            && !service.waitForFinished(0))
            ::poll(nullptr, 0, 10);
        ASSERT_EQ(service.state(), QProcess::Running)
            << "start after " << kill << " kills (" << duringSpawn
            << " during a spawn) ended: " << service.readAll().constData();
        ASSERT_TRUE(serviceAnswers(requestSocket))
            << "start after " << kill << " kills does not answer";

        // Killed while a child is still the service's program (between fork
        // and exec), or at a random moment when none comes in time.
        program = exeOf(pid);
        const qint64 latest = QRandomGenerator::global()->bounded(200, 3000);
        std::vector<qint64> children;
        timer.restart();
        bool spawning = false;
        while (!spawning && timer.elapsed() < latest) {
            children = childrenOf(pid);
            for (qint64 child : children)
                spawning = spawning || exeOf(child) == program;
        }
        ::kill(pid_t(pid), SIGKILL);
        duringSpawn += spawning ? 1 : 0;
        ASSERT_TRUE(service.waitForFinished(10000));
        for (qint64 child : childrenOf(pid))
            children.push_back(child);

        // What it started goes with it.
        timer.restart();
        for (qint64 child : children) {
            while (alive(child) && timer.elapsed() < 10000)
                ::poll(nullptr, 0, 10);
            EXPECT_FALSE(alive(child)) << "child " << child << " (" << exeOf(child).constData()
                                       << ") outlived the service";
            if (alive(child))
                ::kill(pid_t(child), SIGKILL);
        }
        if (::testing::Test::HasFailure())
            break;
    }
    std::printf("%d kills, %d of them while the service started a program\n", kills, duringSpawn);
}
