// The service program against another local user: connections that linger
// past the service's descriptor limit, a user who crowds the address check
// with questions (under one uid, or under many: uids of no account, or the
// subordinate uids of a user's range), and locks, sockets and folders
// planted at its fixed paths in /tmp. Each case starts its own service (as
// root, or as nobody) beside a private cupsd with one queue for a simulated
// printer.
#include "files/UIConfig.h"
#include "ipc/IpInfo.h"
#include "ipc/Trans_Socket_Client.h"
#include "printer-sim/SimPrinter.h"
#include "store/SettingsFile.h"
#include "store/StatusManager.h"
#include "support/ConnectUnix.h"
#include "support/CupsFixture.h"
#include "support/Emulator.h"
#include "support/StandInSystemFile.h"
#include "support/TreeProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const requestSocket = "/tmp/qnzeltransrw_m3";
const char *const repairSocket = "/tmp/qnzelserver";
const char *const instanceLock = "/tmp/.qnzelservice_locker_m3";
constexpr uid_t nobody = 65534;
constexpr uid_t someoneElse = 4242;

// A request as the print path sends it: the reply, or "<no answer>".
QByteArray ask(const QByteArray &text)
{
    char buffer[1024] = {};
    std::memcpy(buffer, text.constData(), std::min<size_t>(size_t(text.size()), 1023));
    Trans_Socket_Client client(requestSocket, 5000);
    return client.send(buffer, int(sizeof buffer)) == 0 ? QByteArray(buffer) : "<no answer>";
}

QByteArray addressQuestion(const char *printer, bool last = false)
{
    IpInfo info {};
    info.last = last ? 1 : 0;
    info.ip[0] = '1';
    std::strncpy(info.printerName, printer, sizeof info.printerName - 1);
    return QByteArray(reinterpret_cast<const char *>(&info), int(sizeof info));
}

// The address-repair answer to one question: its bytes until the service
// closes or `ms` pass; "<no server>" when nobody listens.
QByteArray repairAnswer(const char *printer, int ms = 5000, bool last = false)
{
    const int fd = connectUnix(repairSocket);
    if (fd < 0)
        return "<no server>";
    const QByteArray question = addressQuestion(printer, last);
    (void)!::send(fd, question.constData(), size_t(question.size()), MSG_NOSIGNAL);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    pollfd entry { fd, POLLIN, 0 };
    // (A child of the test that ends interrupts the wait: it goes on.)
    while (timer.elapsed() < ms && (::poll(&entry, 1, 100) >= 0 || errno == EINTR)) {
        char bytes[16];
        if (!(entry.revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got <= 0)
            break;
        answer.append(bytes, int(got));
    }
    ::close(fd);
    return answer;
}

// One process of another user that asks the address question `question`
// ten times a second and keeps each connection open for its answer, as
// long as the check of the printer runs (at most `kept` at once): it holds
// as many of the places of waiting clients as it can get. It counts its
// questions in `sent` and stops by itself after 600 of them or 60 s, or
// when the test goes. Plain system calls only: it runs in a forked child.
[[noreturn]] void crowdAddressCheck(const QByteArray &question, std::atomic<int> *sent)
{
    constexpr int kept = 24;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    int open[kept];
    int count = 0;
    timespec next {};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    const time_t end = next.tv_sec + 60;
    for (int i = 0; i < 600 && next.tv_sec < end; ++i) {
        if (count == kept) {
            ::close(open[0]);
            std::memmove(open, open + 1, sizeof open[0] * (kept - 1));
            --count;
        }
        const int fd = connectUnix(repairSocket);
        if (fd >= 0) {
            (void)!::send(fd, question.constData(), size_t(question.size()), MSG_NOSIGNAL);
            open[count++] = fd;
            sent->fetch_add(1);
        }
        // Answered (or pushed out) connections make room at once.
        for (int j = 0; j < count;) {
            pollfd entry { open[j], POLLIN, 0 };
            if (::poll(&entry, 1, 0) == 1) {
                ::close(open[j]);
                open[j] = open[--count];
            } else {
                ++j;
            }
        }
        next.tv_nsec += 100 * 1000 * 1000;
        if (next.tv_nsec >= 1000 * 1000 * 1000) {
            next.tv_nsec -= 1000 * 1000 * 1000;
            ++next.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    ::_exit(0);
}

bool isSocket(const char *path)
{
    struct stat info
    {
    };
    return ::lstat(path, &info) == 0 && S_ISSOCK(info.st_mode);
}

int openDescriptorsOf(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

class ServiceHostile : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        cups = new CupsFixture;
        ASSERT_TRUE(cups->isRunning());
        ASSERT_TRUE(cups->addQueue(QStringLiteral("Answering"), "socket://127.0.0.2:9100"));
        printer = new sim::SimPrinter("127.0.0.2");
        ASSERT_TRUE(printer->start());
    }
    static void TearDownTestSuite()
    {
        delete printer;
        delete cups;
    }

    void TearDown() override
    {
        if (service.state() != QProcess::NotRunning) {
            ::kill(pid_t(service.processId()), SIGINT);
            if (!service.waitForFinished(15000))
                service.kill();
            service.waitForFinished(5000);
        }
        for (pid_t child : others) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (moved) {
            EXPECT_TRUE(cups->addQueue(QStringLiteral("Answering"), "socket://127.0.0.2:9100"));
            QFile::remove(QString::fromLatin1(UIConfig::print_ipinfo_file));
        }
        if (sent)
            ::munmap(sent, sizeof *sent);
    }

    // The service as root, or through setpriv as `user`.
    void startService(uid_t user = 0)
    {
        // Root's service speaks in the test's output; another user's is read.
        service.setProcessChannelMode(
            user == 0 ? QProcess::ForwardedChannels : QProcess::MergedChannels);
        if (user == 0) {
            startTreeProgram(service, QStringLiteral(QNZEL_SERVICE));
        } else {
            QStringList arguments { QStringLiteral("--reuid=%1").arg(user),
                QStringLiteral("--regid=%1").arg(user), QStringLiteral("--clear-groups") };
            if (targetEmulator())
                arguments << QString::fromLocal8Bit(targetEmulator());
            service.start(QStringLiteral("setpriv"), arguments << QStringLiteral(QNZEL_SERVICE));
        }
        ASSERT_TRUE(service.waitForStarted(5000));
    }

    // A process of another user that does `plant` and then stays (holding
    // whatever it locked) until the case ends.
    template <typename Plant> void asAnotherUser(uid_t user, Plant plant)
    {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
                ::_exit(2);
            plant();
            (void)!::write(ready[1], "r", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        others.push_back(child);
    }

    // One process for each uid of `users` (a uid may come again), each
    // crowding the address check of `printerName` (crowdAddressCheck); their
    // questions so far are counted in `sent`.
    void crowdAs(const std::vector<uid_t> &users, const char *printerName)
    {
        void *shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(shared, MAP_FAILED);
        sent = new (shared) std::atomic<int>(0);
        const QByteArray question = addressQuestion(printerName);
        for (uid_t user : users) {
            const pid_t child = ::fork();
            if (child == 0) {
                if (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
                    ::_exit(2);
                crowdAddressCheck(question, sent);
            }
            ASSERT_GT(child, 0);
            others.push_back(child);
        }
    }

    // Starts the service and crowds its address check of the network
    // printer with one process for each uid of `crowd`, ten questions a
    // second each, more than it has places for waiting clients; then root's
    // panel asks `questions` times and each question is answered, as is a
    // device-id report of root on the other socket.
    void askBesideCrowd(const std::vector<uid_t> &crowd, int questions)
    {
        // As long as the panel waits for an answer (the dispatcher's
        // serviceIoMs): a question may wait for the crowd's check under way
        // and then its own, each seconds of pings and SNMP, longer in the
        // sanitizer build.
        constexpr int panelWaitMs = 60000;
        startService();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return ask("start://up") == "start://up" && isSocket(repairSocket); }, 15000));
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                PrinterInfo_struct info {};
                return StatusManager().getPrinterInfoFromFile("Answering", &info) == 0;
            },
            15000))
            << "the service knows the network printer";
        ASSERT_EQ(repairAnswer("Answering", panelWaitMs).size(), 1) << "answered without a crowd";

        crowdAs(crowd, "Answering");
        // Twice the places the crowd could fill before the panel asks.
        ASSERT_TRUE(QTest::qWaitFor([this] { return sent->load() >= 64; }, 20000));

        int answered = 0;
        for (int i = 0; i < questions; ++i)
            answered += repairAnswer("Answering", panelWaitMs).size() == 1 ? 1 : 0;
        EXPECT_EQ(answered, questions) << "with " << sent->load() << " questions of the crowd";
        sim::StatusModel model;
        EXPECT_EQ(ask("dvid://Answering?deviceid=" + QByteArray::fromStdString(model.deviceId())),
            "didok");
    }

    // The answer byte to one address question asked by a process of `user`,
    // or -1 when none came.
    int answerAs(uid_t user, const char *printerName, bool last)
    {
        const QByteArray question = addressQuestion(printerName, last);
        int result[2];
        if (::pipe(result) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(result[0]);
            if (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
                ::_exit(2);
            signed char answer = -1;
            const int fd = connectUnix(repairSocket);
            if (fd >= 0) {
                // A check pings and searches: far more than a loaded machine needs.
                const timeval limit { 90, 0 };
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
                (void)!::send(fd, question.constData(), size_t(question.size()), MSG_NOSIGNAL);
                char byte = 0;
                if (::recv(fd, &byte, 1, 0) == 1)
                    answer = static_cast<signed char>(byte);
            }
            (void)!::write(result[1], &answer, 1);
            ::_exit(0);
        }
        ::close(result[1]);
        signed char answer = -1;
        const bool got = child > 0 && ::read(result[0], &answer, 1) == 1;
        ::close(result[0]);
        if (child > 0)
            ::waitpid(child, nullptr, 0);
        return got ? answer : -1;
    }

    // The network printer's entry in the address file as the service keeps
    // it (on loopback it cannot register the printer itself: no MAC address).
    static void recordAnswering()
    {
        const QString entry = QStringLiteral("printer/ipv4/Answering/");
        const SettingsFile::Keys keys = {
            { entry + "name", "Answering" },
            { entry + "ip", "127.0.0.2" },
            { entry + "deviceUri", "socket://127.0.0.2:9100" },
            { entry + "makeAndModel", "NORVEL Tessiro M3" },
            { entry + "flag", SettingsFile::text(false) },
            { entry + "snStr", QString(64, 'a') },
            { entry + "macStr", QString(64, 'b') },
        };
        ASSERT_TRUE(SettingsFile(UIConfig::print_ipinfo_file, IniText::Codec::Utf8).write(keys));
    }

    // Where the network printer is, as the address file and as the status
    // store (whose record an address question is checked with) have it.
    static bool knownAt(const char *address)
    {
        PrinterInfo_struct info {};
        return SettingsFile(UIConfig::print_ipinfo_file, IniText::Codec::Utf8)
                   .read()
                   .value(QStringLiteral("printer/ipv4/Answering/ip"))
            == QLatin1String(address)
            && StatusManager().getPrinterInfoFromFile("Answering", &info) == 0
            && QByteArray(info.printer.deviceUri) == "socket://" + QByteArray(address) + ":9100";
    }

    static CupsFixture *cups;
    static sim::SimPrinter *printer;
    // The network printer's entry was recorded and its queue may have moved:
    // both are undone at the end of the case.
    bool moved = false;
    std::atomic<int> *sent = nullptr;
    QProcess service;
    std::vector<pid_t> others;
};

CupsFixture *ServiceHostile::cups = nullptr;
sim::SimPrinter *ServiceHostile::printer = nullptr;

} // namespace

// Many more connections than the service has descriptors, each sending a
// whole question, half a question or nothing, and staying: the oldest are
// pushed out before the service runs out, the name stays listened on, and a
// good client is answered.
TEST_F(ServiceHostile, LingeringClientsBeyondTheDescriptorLimit)
{
    if (targetEmulator())
        GTEST_SKIP() << "under qemu-user the emulator's own descriptors share the service's "
                        "limit, so a limit counted from the host is no bound on the service";
    startService();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return ask("start://up") == "start://up" && isSocket(repairSocket); }, 15000));
    const qint64 pid = service.processId();
    // Room for what the service uses at rest, the connections it lets wait
    // and the work of an address check, and no more: a service that holds
    // every lingering connection runs out (as it does at 1024 with 1055).
    const rlim_t limit = rlim_t(openDescriptorsOf(pid)) + 96;
    const rlimit low { limit, limit };
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, &low, nullptr), 0);

    rlimit mine {};
    ::getrlimit(RLIMIT_NOFILE, &mine);
    mine.rlim_cur = mine.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &mine);
    const QByteArray whole = addressQuestion("Answering");
    std::vector<int> lingering;
    for (rlim_t i = 0; i < 3 * low.rlim_cur; ++i) {
        const int fd = connectUnix(repairSocket);
        if (fd < 0)
            continue;
        const size_t length = i % 3 == 0 ? size_t(whole.size()) : i % 3 == 1 ? 40 : 0;
        (void)!::send(fd, whole.constData(), length, MSG_NOSIGNAL);
        lingering.push_back(fd);
    }

    // The good client waits its turn behind whatever of the crowd the
    // service has not yet pushed out, however long a loaded machine takes:
    // a service that holds every lingering connection never answers it.
    EXPECT_TRUE(isSocket(repairSocket));
    EXPECT_EQ(repairAnswer("Nobody", 60000), QByteArray(1, '\0'));
    EXPECT_EQ(ask("start://after"), "start://after");
    for (int fd : lingering)
        ::close(fd);
    EXPECT_EQ(repairAnswer("Nobody"), QByteArray(1, '\0'));
    EXPECT_LE(openDescriptorsOf(pid), int(low.rlim_cur));
}

// Eight processes of another user ask about the network printer ten times a
// second each and wait for their answers, more than the service has places
// for clients waiting on a check: they share those places with the panel's
// user and push out only their own, so every question of the panel is
// answered, and a device-id report of root on the other socket too.
TEST_F(ServiceHostile, UserCrowdingTheAddressCheckLeavesThePanelItsAnswer)
{
    askBesideCrowd(std::vector<uid_t>(8, nobody), 4);
}

// Twenty processes, each under a uid that belongs to no account, crowd the
// address check: more uids than it has places. They are one user together,
// so they push out only their own, and the panel is answered every time.
TEST_F(ServiceHostile, UidsOfNoAccountCrowdingTheAddressCheckAreOneUser)
{
    std::vector<uid_t> crowd;
    for (uid_t uid = 3000000; crowd.size() < 20; uid += 7) {
        ASSERT_EQ(::getpwuid(uid), nullptr) << uid << " belongs to an account here";
        crowd.push_back(uid);
    }
    askBesideCrowd(crowd, 6);
}

// One user with a range of subordinate uids (the rootless container's
// way, which needs no privilege) crowds the address check as twenty of
// them: they count as that user, and the panel is answered every time.
TEST_F(ServiceHostile, SubordinateUidsCrowdingTheAddressCheckAreTheirOwner)
{
    StandInSystemFile subuid("/etc/subuid");
    if (!subuid.isReady())
        GTEST_SKIP() << "needs the isolation wrapper's mount namespace and an /etc/subuid";
    ASSERT_TRUE(subuid.write("nobody:3100000:65536\n"));
    std::vector<uid_t> crowd;
    for (uid_t uid = 3100000; crowd.size() < 20; uid += 3000)
        crowd.push_back(uid);
    askBesideCrowd(crowd, 6);
}

// The panel asks about the network printer, whose queue then moves to
// another address while the panel's question stands; another user asks
// about the same printer before the move, with the last flag, and after it.
// That user's last flag does not end the watch the panel's question set,
// and the news of the move, which that user's check reads first, is still
// the panel's at its next question.
TEST_F(ServiceHostile, AnotherUsersQuestionsLeaveThePanelItsNews)
{
    // What an earlier service stored is no sign that this one knows the printer.
    QFile::remove(QString::fromLatin1(UIConfig::status_file));
    startService();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return ask("start://up") == "start://up" && isSocket(repairSocket); }, 15000));
    moved = true;
    recordAnswering();
    ASSERT_TRUE(QTest::qWaitFor([] { return knownAt("127.0.0.2"); }, 60000))
        << "the service knows the network printer";
    ASSERT_EQ(repairAnswer("Answering", 60000), QByteArray(1, '\0')) << "the panel asks";
    EXPECT_EQ(answerAs(nobody, "Answering", true), 0);

    ASSERT_TRUE(cups->addQueue(QStringLiteral("Answering"), "socket://127.0.0.3:9100"));
    ASSERT_TRUE(QTest::qWaitFor([] { return knownAt("127.0.0.3"); }, 60000))
        << "the status loop records the move";
    EXPECT_EQ(answerAs(nobody, "Answering", false), 1) << "the news is everyone's who asks";
    EXPECT_EQ(repairAnswer("Answering", 60000), QByteArray(1, '\1'));
}

// Another user made and holds the instance lock and the status lock, and put
// folders at both sockets and at the status file before the service started:
// the service, as root in sticky /tmp, takes every path back, and a root
// "dvid" is answered at once while that user still holds the old lock.
TEST_F(ServiceHostile, PathsPlantedByAnotherUserAreTakenBack)
{
    asAnotherUser(nobody, [] {
        for (const char *lock : { instanceLock, UIConfig::status_lock_file }) {
            const int fd = ::open(lock, O_RDWR | O_CREAT, 0666);
            ::fchmod(fd, 0666);
            ::flock(fd, LOCK_EX);
        }
        for (const char *path : { requestSocket, repairSocket, UIConfig::status_file })
            ::mkdir(path, 0777);
    });
    startService();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return service.waitForFinished(0) || ask("start://up") == "start://up"; }, 15000))
        << service.readAll().constData();
    ASSERT_EQ(service.state(), QProcess::Running) << service.readAll().constData();

    sim::StatusModel model;
    model.setTonerK(33);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(
        ask("dvid://Answering?deviceid=" + QByteArray::fromStdString(model.deviceId())), "didok");
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(isSocket(repairSocket));
    EXPECT_EQ(repairAnswer("Nobody"), QByteArray(1, '\0'));
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            PrinterInfo_struct info {};
            return StatusManager().getPrinterInfoFromFile("Answering", &info) == 0
                && info.printer.isConnected;
        },
        15000))
        << "the status is written";
}

// A service of a user of its own cannot take back what yet another user put
// at its paths: it says which path and fails, rather than run without it or
// end as if another service ran.
TEST_F(ServiceHostile, ServiceThatCannotTakeItsPathBackFailsAndSaysSo)
{
    if (targetEmulator())
        GTEST_SKIP() << "the emulator started as another user through setpriv ends at once "
                        "without a word on a pristine machine; the host builds run this case";
    asAnotherUser(someoneElse, [] { ::close(::open(instanceLock, O_RDWR | O_CREAT, 0666)); });
    startService(nobody);
    ASSERT_TRUE(service.waitForFinished(15000));
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(service.exitCode(), 0);
    const QByteArray said = service.readAll();
    EXPECT_TRUE(said.contains(instanceLock)) << said.constData();
    EXPECT_EQ(ask("start://x"), "<no answer>");
}
