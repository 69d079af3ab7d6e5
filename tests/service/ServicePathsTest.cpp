// The service started again and again while another local user (nobody)
// puts things at its six fixed paths in /tmp: full folders before each start,
// or files and full folders made the moment a path is free. Every start must
// come up and listen on both of its sockets. No scheduler and no printer:
// only the paths are under test, and a start and stop takes a moment.
#include "files/IniStateFile.h"
#include "files/UIConfig.h"
#include "support/ConnectUnix.h"
#include "support/TreeProgram.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const requestSocket = "/tmp/qnzeltransrw_m3";
const char *const repairSocket = "/tmp/qnzelserver";
const char *const instanceLock = "/tmp/.qnzelservice_locker_m3";
constexpr uid_t nobody = 65534;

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
