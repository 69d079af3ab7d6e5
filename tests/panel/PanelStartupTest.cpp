// The panel program itself, started with a home folder of the test's own
// under the offscreen platform: one instance per user, its lock, socket and
// private scan folder, the hand-over to a running panel, and the teardown.
#include "PanelStartup.h"
#include "AppConfig.h"
#include "PanelTestSupport.h"
#include "files/FileLocker.h"
#include "ipc/AppServer.h"
#include "support/Emulator.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long the panel may take to start or to end. A 2-core CI machine runs
// eight tests side by side, QML tests under the sanitizers or the emulator
// among them, and there the panel's end can take more than 20 s.
constexpr int processWaitMs = 60000;

const char *childFlag = "--run-panel-with";

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool exists(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A socket file at `path`, bound and closed, as a run killed before it
// renamed its socket into place leaves one.
bool bindSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

QStringList scanFolders()
{
    return QDir(QStringLiteral("/tmp"))
        .entryList({ QStringLiteral("tmpscan_*") }, QDir::Dirs | QDir::Hidden | QDir::System);
}

// A home folder of its own, and the panel started in it.
class Panel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(scanFolders().isEmpty());
    }

    // The panel's environment, in the test's home or in `homePath`;
    // `locale` (such as ar_SA.UTF-8) is its desktop's language, else the
    // test's own.
    QProcessEnvironment environment(
        const QString &homePath = QString(), const QString &locale = QString()) const
    {
        const QString panelHome = homePath.isEmpty() ? home.path() : homePath;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!locale.isEmpty()) {
            env.insert(QStringLiteral("LANG"), locale);
            env.insert(QStringLiteral("LC_ALL"), locale);
            env.remove(QStringLiteral("LANGUAGE"));
        }
        env.insert(QStringLiteral("HOME"), panelHome);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), panelHome);
        // Nothing the panel does may reach the machine's own scheduler.
        env.insert(QStringLiteral("CUPS_SERVER"), panelHome + QStringLiteral("/no-cups.sock"));
        // Full stacks, so that the sanitizer's suppressions recognise what Qt's
        // offscreen platform keeps till the end.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.isEmpty())
            env.insert(
                QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":fast_unwind_on_malloc=0"));
        return env;
    }

    void start(QProcess &process, const QString &program, const QStringList &arguments = {},
        const QString &homePath = QString(), const QString &locale = QString())
    {
        process.setProcessEnvironment(environment(homePath, locale));
        // The arm64 build's programs run under the emulator.
        if (const char *emulator = targetEmulator())
            process.start(QString::fromLocal8Bit(emulator), QStringList { program } + arguments);
        else
            process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    QString socketPath() const { return home.filePath(QStringLiteral("qnzelvop.domain")); }
    QString lockPath() const { return home.filePath(QStringLiteral(".qnzelvop_locker_m3")); }

    QTemporaryDir home;
};

// Keeps what a stand-in for a running panel was sent.
QByteArray handedOver;

int recordRequest(void *, char *buffer, int, uid_t)
{
    handedOver = QByteArray(buffer);
    return 0;
}

} // namespace

TEST_F(Panel, OneInstancePerUserAndAllOfItGoesOnSigint)
{
    // A lock file left by a crashed panel, open to everybody, blocks nothing.
    {
        QFile stale(lockPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    ::chmod(QFile::encodeName(lockPath()).constData(), 0666);

    QProcess first;
    start(first, QStringLiteral(QNZEL_PANEL_PROGRAM));
    // The socket file appears at bind and gets its mode a moment later.
    ASSERT_TRUE(waitUntil(
        [&] { return exists(socketPath()) && modeOf(socketPath()) == 0600u; }, processWaitMs))
        << first.readAllStandardError().toStdString();
    EXPECT_EQ(modeOf(lockPath()), 0600u);
    const QStringList folders = scanFolders();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tmpscan_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-"
                                                  "\\d\\d-\\d{3}\\.qnzel-scan-[A-Za-z0-9]{6}$"))
                    .match(folders.first())
                    .hasMatch())
        << folders.first().toStdString();
    const QString scanFolder = QStringLiteral("/tmp/") + folders.first();
    EXPECT_EQ(modeOf(scanFolder), 0700u);
    QFile page(scanFolder + QStringLiteral("/20260101120000000.jpg"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    // A second start leaves at once, without a window, and the first runs on.
    QProcess second;
    start(second, QStringLiteral(QNZEL_PANEL_PROGRAM));
    ASSERT_TRUE(second.waitForFinished(processWaitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("qnzel4qvop had been locked!")));
    EXPECT_TRUE(said.contains(QStringLiteral("There has been a same app running!")));
    EXPECT_EQ(scanFolders().size(), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(exists(socketPath()));

    ::kill(pid_t(first.processId()), SIGINT);
    ASSERT_TRUE(first.waitForFinished(processWaitMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(exists(lockPath()));
    EXPECT_FALSE(exists(socketPath()));
    EXPECT_TRUE(scanFolders().isEmpty()) << "gone with the pages in it";
}

TEST_F(Panel, SecondStartHandsStartexeToTheRunningPanel)
{
    // The test plays the running panel: it holds the lock and the socket.
    FileLocker lock;
    ASSERT_EQ(lock.tryLock(QFile::encodeName(lockPath()).constData(), 0600), 0);
    AppServer running(QFile::encodeName(socketPath()).constData(), recordRequest);
    handedOver.clear();

    QProcess second;
    start(second, QStringLiteral(QNZEL_PANEL_PROGRAM));
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, processWaitMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(handedOver, QByteArray("startexe"));
    EXPECT_TRUE(scanFolders().isEmpty()) << "nothing made before the lock is won";
    lock.unlock();
}

// A main window that cannot be loaded ends the run with -1, and the lock, the
// socket and the scan folder still go.
TEST_F(Panel, NoMainWindowStillCleansUp)
{
    QProcess child;
    start(child, QCoreApplication::applicationFilePath(),
        { QString::fromLatin1(childFlag), QStringLiteral("qrc:/no-such-window.qml") });
    ASSERT_TRUE(child.waitForFinished(processWaitMs));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 255) << child.readAllStandardError().toStdString();
    EXPECT_FALSE(exists(lockPath()));
    EXPECT_FALSE(exists(socketPath()));
    EXPECT_TRUE(scanFolders().isEmpty());
}

// A SIGINT that comes while the main window loads, and is read by a wait
// inside that load (a synchronous command), still ends the panel.
TEST_F(Panel, SigintWhileTheWindowLoadsIsNotLost)
{
    QFile window(home.filePath(QStringLiteral("window.qml")));
    ASSERT_TRUE(window.open(QIODevice::WriteOnly));
    // The sleep is the time the signal has to arrive before the wait.
    window.write("import QtQuick 2.12\n"
                 "import QtQuick.Window 2.12\n"
                 "Window {\n"
                 "    Component.onCompleted: {\n"
                 "        console.warn(\"window loading\")\n"
                 "        vxInterface.uiDelayTime(3000000)\n"
                 "        vxInterface.searchDeviceList()\n"
                 "    }\n"
                 "}\n");
    window.close();

    QProcess child;
    start(child, QCoreApplication::applicationFilePath(),
        { QString::fromLatin1(childFlag), QUrl::fromLocalFile(window.fileName()).toString() });
    QByteArray said;
    ASSERT_TRUE(waitUntil(
        [&] {
            said += child.readAllStandardError();
            return said.contains("window loading");
        },
        processWaitMs))
        << said.toStdString();
    ::kill(pid_t(child.processId()), SIGINT);
    ASSERT_TRUE(child.waitForFinished(processWaitMs)) << "the panel ran on";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_FALSE(exists(lockPath()));
    EXPECT_FALSE(exists(socketPath()));
    EXPECT_TRUE(scanFolders().isEmpty());
}

// On a desktop whose language writes digits of its own (Arabic-Indic), the
// names the panel makes from the time still hold plain digits: the scan
// folder's (a Latin-1 path, which the next start's leftover pattern must
// match, and whose pages' previews are opened by URL) and the scan file
// name offered to the user.
TEST_F(Panel, NamesMadeFromTheTimeHavePlainDigitsInEveryLanguage)
{
    QFile window(home.filePath(QStringLiteral("window.qml")));
    ASSERT_TRUE(window.open(QIODevice::WriteOnly));
    window.write(
        "import QtQuick 2.12\n"
        "import QtQuick.Window 2.12\n"
        "Window {\n"
        "    Component.onCompleted: console.warn(\"scan file \" + vxInterface.get_scanfilename())\n"
        "}\n");
    window.close();

    QProcess child;
    start(child, QCoreApplication::applicationFilePath(),
        { QString::fromLatin1(childFlag), QUrl::fromLocalFile(window.fileName()).toString() },
        QString(), QStringLiteral("ar_SA.UTF-8"));
    QByteArray said;
    ASSERT_TRUE(waitUntil(
        [&] {
            said += child.readAllStandardError();
            return said.contains("scan file ");
        },
        processWaitMs))
        << said.toStdString();
    const QStringList folders = scanFolders();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^tmpscan_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{3}"
                       "\\.qnzel-scan-[A-Za-z0-9]{6}$"))
                    .match(folders.first())
                    .hasMatch())
        << folders.first().toStdString();
    const QString line = QString::fromUtf8(said.mid(said.indexOf("scan file ")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("_[0-9]{17}\"?$"))
                    .match(line.section(QLatin1Char('\n'), 0, 0).trimmed())
                    .hasMatch())
        << line.toStdString();
    ::kill(pid_t(child.processId()), SIGINT);
    ASSERT_TRUE(child.waitForFinished(processWaitMs));
}

// Whether a writer holds `folder` as in use: a shared lock is refused then.
static bool isHeld(const QString &folder)
{
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A panel killed with pages in its scan folder leaves the folder behind,
// and one killed as it put its socket in place leaves the socket under its
// fresh name; the next start removes them. Only what is surely a run's own
// and no longer in use goes: the folder of a panel that still runs (the same
// user with another home) stays, and so does anything else named like one,
// such as a copy the user made of a scan folder.
TEST_F(Panel, TheNextStartRemovesWhatAKilledPanelLeft)
{
    const QString prefix = QStringLiteral("/tmp/tmpscan_2026-01-01_10-00-00-000");
    const QString othersFolder = prefix + QStringLiteral(".qnzel-scan-Owner1");
    const QString openFolder = prefix + QStringLiteral(".qnzel-scan-Open22");
    const QString linkFolder = prefix + QStringLiteral(".qnzel-scan-Link33");
    const QString usersCopy = prefix + QStringLiteral("_backup");
    const QString otherName = QStringLiteral("/tmp/tmpscan_keep");
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    for (const QString &folder : { othersFolder, openFolder, usersCopy, otherName, elsewhere }) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile page(folder + QStringLiteral("/20260101100000000.jpg"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    ::chmod(QFile::encodeName(openFolder).constData(), 0755);
    ASSERT_EQ(::chown(QFile::encodeName(othersFolder).constData(), 65534, 65534), 0);
    ASSERT_TRUE(QFile::link(elsewhere, linkFolder));
    const QStringList planted = scanFolders();
    ASSERT_EQ(planted.size(), 5);

    const auto newFolders = [&](const QStringList &known) {
        QStringList added;
        for (const QString &folder : scanFolders())
            if (!known.contains(folder))
                added << folder;
        return added;
    };
    // Started once its own scan folder is there and held as in use (the
    // panel makes it, then takes its lock on it): what a killed run left
    // goes before it is made.
    const auto startedIn = [&](QProcess &panel, const QString &homePath, const QStringList &known) {
        start(panel, QStringLiteral(QNZEL_PANEL_PROGRAM), {}, homePath);
        return waitUntil(
            [&] {
                const QStringList added = newFolders(known);
                return added.size() == 1 && isHeld(QStringLiteral("/tmp/") + added.first());
            },
            processWaitMs);
    };

    QProcess killed;
    ASSERT_TRUE(startedIn(killed, home.path(), planted))
        << killed.readAllStandardError().toStdString();
    const QStringList killedFolder = newFolders(planted);
    ASSERT_EQ(killedFolder.size(), 1);
    QFile page(QStringLiteral("/tmp/") + killedFolder.first() + QStringLiteral("/tmpscan.jpg"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QByteArray(1 << 20, 'x'));
    page.close();
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(processWaitMs));

    QTemporaryDir otherHome;
    ASSERT_TRUE(otherHome.isValid());
    QProcess running;
    ASSERT_TRUE(startedIn(running, otherHome.path(), planted + killedFolder));
    const QStringList runningFolder = newFolders(planted + killedFolder);
    ASSERT_EQ(runningFolder.size(), 1);
    ::kill(pid_t(running.processId()), SIGSTOP); // in the middle of its work

    const QString freshSocket = socketPath() + QStringLiteral(".qnzel-sock-Ab12Cd");
    ASSERT_TRUE(bindSocket(freshSocket));
    QProcess next;
    ASSERT_TRUE(startedIn(next, home.path(), planted + killedFolder + runningFolder))
        << next.readAllStandardError().toStdString();
    const QStringList left = scanFolders();
    EXPECT_FALSE(left.contains(killedFolder.first())) << "the killed panel's folder";
    EXPECT_TRUE(left.contains(runningFolder.first())) << "the running panel's folder";
    for (const QString &folder : planted)
        EXPECT_TRUE(left.contains(folder)) << folder.toStdString();
    EXPECT_EQ(left.size(), planted.size() + 2) << left.join(' ').toStdString();
    EXPECT_TRUE(exists(elsewhere + QStringLiteral("/20260101100000000.jpg")));
    EXPECT_FALSE(exists(freshSocket)) << "the killed panel's socket";

    ::kill(pid_t(running.processId()), SIGCONT);
    for (QProcess *panel : { &running, &next }) {
        ::kill(pid_t(panel->processId()), SIGINT);
        EXPECT_TRUE(panel->waitForFinished(processWaitMs));
    }
    EXPECT_EQ(scanFolders().join(' ').toStdString(), planted.join(' ').toStdString());
    for (const QString &folder : { othersFolder, openFolder, usersCopy, otherName })
        QDir(folder).removeRecursively();
    QFile::remove(linkFolder);
}

TEST(PanelHome, FromThePasswordDatabaseWhenHomeIsUnset)
{
    const QByteArray saved = qgetenv("HOME");
    const passwd *entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    for (bool empty : { false, true }) {
        if (empty)
            qputenv("HOME", QByteArray());
        else
            qunsetenv("HOME");
        EXPECT_EQ(AppConfig::homeDirectory(), QByteArray(entry->pw_dir)) << empty;
    }
    qputenv("HOME", "/home/elsewhere");
    EXPECT_EQ(AppConfig::homeDirectory(), QByteArray("/home/elsewhere"));
    qputenv("HOME", saved);
}

int main(int argc, char **argv)
{
    // The child of NoMainWindowStillCleansUp: the panel with another window.
    if (argc == 3 && std::strcmp(argv[1], childFlag) == 0) {
        const QUrl window(QString::fromLatin1(argv[2]));
        int panelArgc = 1;
        return runPanel(panelArgc, argv, window);
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
