// The service started again and again while another local user (nobody)
// puts things at its six fixed paths in /tmp: full folders before each start,
// or files and full folders made the moment a path is free. Every start must
// come up and listen on both of its sockets. And the service killed the
// moment it puts a fresh lock file, socket or state file in place: the next
// start removes what such kills left, and nothing else. No scheduler and no
// printer: only the paths are under test, and a start and stop takes a
// moment.
#include "files/IniStateFile.h"
#include "files/UIConfig.h"
#include "support/ConnectUnix.h"
#include "support/TreeProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const requestSocket = "/tmp/qnzeltransrw_m3";
const char *const repairSocket = "/tmp/qnzelserver";
const char *const instanceLock = "/tmp/.qnzelservice_locker_m3";
constexpr uid_t nobody = 65534;

#if defined(__x86_64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "the audit architecture of this machine is not known here"
#endif

// Every system call that renames or links a name.
const long kRenameAndLinkCalls[] = {
#ifdef SYS_rename
    SYS_rename,
#endif
#ifdef SYS_renameat
    SYS_renameat,
#endif
#ifdef SYS_link
    SYS_link,
#endif
    SYS_renameat2,
    SYS_linkat,
};

const char *const fixedPaths[] = { instanceLock, requestSocket, repairSocket,
    UIConfig::status_lock_file, UIConfig::status_file, UIConfig::print_ipinfo_file };

bool isRootSocket(const char *path)
{
    struct stat info
    {
    };
    return ::lstat(path, &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == 0;
}

std::string contents(const char *path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder with a file in it at `path`, as another user leaves one.
void plantFullFolder(const char *path)
{
    if (::mkdir(path, 0777) == 0 || errno == EEXIST)
        ::close(::open((std::string(path) + "/inside").c_str(), O_RDWR | O_CREAT, 0666));
}

class ServicePaths : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (pid_t child : others) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    // A process of nobody's that does `plant`, says so and stays until the
    // case ends.
    void asNobody(const std::function<void()> &plant)
    {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setresgid(nobody, nobody, nobody) != 0
                || ::setresuid(nobody, nobody, nobody) != 0)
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

    // Starts the service `starts` times, each time until it listens on both
    // sockets (its own, as root) and then until SIGINT has ended it, which
    // leaves its lock and socket paths free again; the starts that came up.
    int startAndStop(int starts, const std::function<void()> &beforeEach = {})
    {
        int up = 0;
        for (int start = 0; start < starts; ++start) {
            if (beforeEach)
                beforeEach();
            QProcess service;
            service.setProcessChannelMode(QProcess::MergedChannels);
            startTreeProgram(service, QStringLiteral(QNZEL_SERVICE));
            if (!service.waitForStarted(5000))
                continue;
            const bool listening = QTest::qWaitFor(
                [&] {
                    return service.state() != QProcess::Running
                        || (serviceAnswers(requestSocket) && isRootSocket(repairSocket));
                },
                15000);
            if (listening && service.state() == QProcess::Running)
                ++up;
            else
                ADD_FAILURE() << "start " << start << ": " << service.readAll().constData();
            if (service.state() == QProcess::Running)
                ::kill(pid_t(service.processId()), SIGINT);
            EXPECT_TRUE(service.waitForFinished(60000) || service.state() == QProcess::NotRunning);
        }
        return up;
    }

    std::vector<pid_t> others;
};

} // namespace

// A folder with a file in it at each of the six paths before every start:
// the service takes each back (a folder is renamed aside, whole) and
// listens where it should, 20 times.
TEST_F(ServicePaths, FullFoldersAtEveryPathBeforeEachStart)
{
    const int up = startAndStop(20, [this] {
        asNobody([] {
            for (const char *path : fixedPaths)
                plantFullFolder(path);
        });
    });
    EXPECT_EQ(up, 20);
}

// Files and full folders made at every path the moment it is free, all the
// while: every one of 20 starts comes up and listens.
TEST_F(ServicePaths, UserRacingOntoThePathsNeverKeepsTheServiceOut)
{
    asNobody([] {
        if (::fork() != 0)
            return;
        // Ends with the case (its parent is killed then), and after two
        // minutes at the latest.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const time_t end = ::time(nullptr) + 120;
        for (unsigned round = 0; ::time(nullptr) < end; ++round) {
            for (const char *path : fixedPaths) {
                if (round % 2)
                    plantFullFolder(path);
                else
                    ::close(::open(path, O_RDWR | O_CREAT | O_EXCL, 0666));
            }
        }
        ::_exit(0);
    });
    EXPECT_EQ(startAndStop(20), 20);
}

// A root file that any user may write (the USB info file, which the service
// itself leaves with mode 0666) linked by nobody at every free path before
// each start: every start comes up, and the linked file keeps its content,
// owner and mode and gets back its single name.
TEST_F(ServicePaths, LinksToARootFileAtEveryPathBeforeEachStart)
{
    const char *const shared = UIConfig::lock_vopscan_info_file;
    ASSERT_TRUE(IniStateFile(shared).write(
        { { QStringLiteral("Device_Uri"), QStringLiteral("usb://Maker/Model?serial=A1") } }));
    struct stat before
    {
    };
    ASSERT_EQ(::lstat(shared, &before), 0);
    ASSERT_EQ(before.st_mode & 07777, 0666u);
    const std::string text = contents(shared);

    const int up = startAndStop(3, [this, shared] {
        asNobody([shared] {
            for (const char *path : fixedPaths)
                ::link(shared, path);
        });
    });
    EXPECT_EQ(up, 3);
    struct stat after
    {
    };
    ASSERT_EQ(::lstat(shared, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, 1u) << "a name at one of the paths stayed linked";
    EXPECT_EQ(contents(shared), text);
}

namespace {

// The service run until its first rename or link, which kills it (the call
// never happens): it dies the moment a lock file, socket or state file made
// under a fresh name is to be put in place, as a power cut or SIGKILL there
// leaves it. Whether it died so.
bool killedAtFirstRenameOrLink()
{
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const long call : kRenameAndLinkCalls) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program { static_cast<unsigned short>(filter.size()), filter.data() };

    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(3);
        ::execl(QNZEL_SERVICE, QNZEL_SERVICE, static_cast<char *>(nullptr));
        ::_exit(4);
    }
    int status = 0;
    const bool ended
        = QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30000);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
}

// Everything in /tmp named "<one of the service's paths>.<more>".
std::set<std::string> besideThePaths()
{
    std::set<std::string> found;
    DIR *dir = ::opendir("/tmp");
    if (!dir)
        return found;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = std::string("/tmp/") + entry->d_name;
        for (const char *path : fixedPaths)
            if (name.rfind(std::string(path) + ".", 0) == 0)
                found.insert(name);
    }
    ::closedir(dir);
    return found;
}

// Whatever is at `path`, a full folder too.
void removeAll(const std::string &path)
{
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        QDir(QString::fromStdString(path)).removeRecursively();
    else
        ::unlink(path.c_str());
}

void makeFile(const std::string &path, mode_t mode)
{
    ::close(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode));
    ::chmod(path.c_str(), mode);
}

// A socket file of `owner`'s at `path`, bound and closed.
bool makeSocket(const std::string &path, uid_t owner)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && ::lchown(path.c_str(), owner, owner) == 0;
}

} // namespace

// Killed where it puts a fresh name in place (the service's lock linked in,
// the status lock linked in, the request socket renamed over its path, the
// status file written afresh), 20 times: each kill leaves root's file or
// socket under the fresh name, and the next start that gets past its lock
// removes every one. What is not surely such a leftover stays: another
// user's of that name, a file with a second link, a link, a file where the
// service makes only sockets.
TEST_F(ServicePaths, WhatAKillAtTheRenameLeftGoesAtTheNextStart)
{
    if (targetEmulator())
        GTEST_SKIP() << "qemu-user does not filter the emulated program's system calls; the "
                        "host builds run this test";
    // What the cases before left at the paths and beside them.
    for (const std::string &name : besideThePaths())
        removeAll(name);
    for (const char *path : fixedPaths)
        removeAll(path);
    const std::string statusLock = UIConfig::status_lock_file;
    const std::string statusFile = UIConfig::status_file;
    const std::string precious = "/tmp/precious";
    makeFile(precious, 0600);
    const std::string othersFile = std::string(instanceLock) + ".qnzel-lock-Other1";
    const std::string twoLinks = statusLock + ".qnzel-lock-Links2";
    const std::string symlink = std::string(requestSocket) + ".qnzel-sock-Link33";
    const std::string notASocket = std::string(repairSocket) + ".qnzel-sock-NotSk1";
    const std::string othersSocket = std::string(repairSocket) + ".qnzel-sock-Other2";
    makeFile(othersFile, 0600);
    ASSERT_EQ(::chown(othersFile.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::link(precious.c_str(), twoLinks.c_str()), 0);
    ASSERT_EQ(::symlink(precious.c_str(), symlink.c_str()), 0);
    makeFile(notASocket, 0600);
    ASSERT_TRUE(makeSocket(othersSocket, nobody));
    const std::set<std::string> kept = besideThePaths();
    ASSERT_EQ(kept.size(), 5u);
    // Where the repair socket is renamed no kill here reaches: what one
    // there leaves, planted.
    const std::string repairLeftover = std::string(repairSocket) + ".qnzel-sock-Plant1";
    ASSERT_TRUE(makeSocket(repairLeftover, 0));

    // What each start finds decides where it first puts a fresh name in place.
    enum class KilledAt { InstanceLock, StatusLock, RequestSocket, StatusFile };
    // (The state files' leftovers go once the status lock is held: a start
    // killed at that lock has not reached them yet.)
    const KilledAt round[] = { KilledAt::InstanceLock, KilledAt::InstanceLock, KilledAt::StatusLock,
        KilledAt::StatusFile, KilledAt::RequestSocket };
    std::set<std::string> left = { repairLeftover };
    for (int kill = 0; kill < 20; ++kill) {
        const KilledAt where = round[kill % 5];
        SCOPED_TRACE(kill);
        ::unlink(instanceLock);
        ::unlink(statusLock.c_str());
        ::unlink(statusFile.c_str());
        if (where != KilledAt::InstanceLock)
            makeFile(instanceLock, 0600); // as a killed service leaves it
        if (where == KilledAt::RequestSocket || where == KilledAt::StatusFile)
            makeFile(statusLock, 0600);
        if (where == KilledAt::StatusFile)
            makeFile(statusFile, 0666); // not trusted: written afresh at start
        const std::string killedPath = where == KilledAt::InstanceLock ? instanceLock
            : where == KilledAt::StatusLock                            ? statusLock
            : where == KilledAt::RequestSocket                         ? requestSocket
                                                                       : statusFile;

        ASSERT_TRUE(killedAtFirstRenameOrLink());
        std::set<std::string> now = besideThePaths();
        for (const std::string &name : kept)
            EXPECT_EQ(now.erase(name), 1u) << name;
        // A start killed before it holds its lock has removed nothing yet.
        if (where != KilledAt::InstanceLock) {
            for (const std::string &earlier : left)
                EXPECT_EQ(now.count(earlier), 0u) << "left by an earlier kill: " << earlier;
            left.clear();
        }
        std::set<std::string> added;
        for (const std::string &name : now)
            if (!left.count(name))
                added.insert(name);
        ASSERT_EQ(added.size(), 1u) << "one fresh name per kill";
        EXPECT_EQ(added.begin()->rfind(killedPath + ".", 0), 0u) << *added.begin();
        left.insert(*added.begin());
    }

    ::unlink(statusFile.c_str());
    EXPECT_EQ(startAndStop(1), 1);
    std::set<std::string> after = besideThePaths();
    for (const std::string &name : after)
        EXPECT_TRUE(kept.count(name)) << "left: " << name;
    EXPECT_EQ(after.size(), kept.size());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(precious.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u);
    for (const std::string &name : kept)
        ::unlink(name.c_str());
    ::unlink(precious.c_str());
}
