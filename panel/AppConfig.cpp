#include "AppConfig.h"

#include "files/FileTimeStamp.h"
#include "files/LeftoverFiles.h"
#include "files/Log.h"
#include "ipc/AppServer.h"
#include "ipc/Trans_Socket_Client.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

QString applicationDirPath;
QString g_home_domain_dir;
QString g_tmp_scan_dir;
FileLocker app_file_locker;
AppServer *app_server = nullptr;
QString constUrl = QStringLiteral("");

namespace {

// The running panel answers at once; one that hangs must not take the new
// start with it.
constexpr int handOverTimeoutMs = 5000;

// Open on this run's scan folder, holding it as in use (LeftoverFiles): a
// later start, of this user with another home, leaves it alone.
int scanFolderHold = -1;

// A folder only this user can enter, under a name nobody can guess or
// plant beforehand: "/tmp/tmpscan_<local time>.qnzel-scan-<random>".
QString makeScanFolder()
{
    QByteArray path = "/tmp/tmpscan_"
        + fileTimeStamp(QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz")).toLatin1()
        + TemporaryName::mark(TemporaryName::Kind::ScanFolder) + TemporaryName::randomPart;
    if (!::mkdtemp(path.data())) {
        qWarning() << "no temporary scan folder:" << path << strerror(errno);
        return QString();
    }
    return QString::fromLocal8Bit(path);
}

} // namespace

QByteArray AppConfig::homeDirectory()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry {};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir)
        return QByteArray();
    return QByteArray(found->pw_dir);
}

int AppConfig::initConfig()
{
    init_log();
    const QByteArray home = homeDirectory();
    if (home.isEmpty()) {
        qWarning() << "the user has no home folder for the panel's lock and socket";
        return NoHome;
    }
    g_home_domain_dir = QString::fromLatin1(home + "/qnzelvop.domain");
    const QByteArray lockPath = home + "/.qnzelvop_locker_m3";

    // The lock is this user's alone.
    if (app_file_locker.tryLock(lockPath.constData(), 0600) != 0) {
        qDebug("%s had been locked!", "qnzel4qvop");
        qDebug() << "There has been a same app running!";
        char request[1024] = "startexe";
        Trans_Socket_Client client(g_home_domain_dir.toLatin1().constData(), handOverTimeoutMs);
        client.send(request, sizeof request);
        return AlreadyRunning;
    }

    // What a killed run left goes before this run makes its own: now that
    // it holds the lock, no other run of this home binds at its socket.
    LeftoverFiles::removeScanFolders(QStringLiteral("/tmp"));
    LeftoverFiles::removeBeside(
        g_home_domain_dir.toLatin1().constData(), TemporaryName::Kind::Socket);
    g_tmp_scan_dir = makeScanFolder();
    if (!g_tmp_scan_dir.isEmpty()) {
        scanFolderHold = ::open(
            QFile::encodeName(g_tmp_scan_dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (scanFolderHold >= 0)
            LeftoverFiles::hold(scanFolderHold);
    }
    app_server = new AppServer(g_home_domain_dir.toLatin1().constData(), callback_Server);
    return Started;
}

void AppConfig::exit_app()
{
    app_file_locker.unlock();
    delete app_server;
    app_server = nullptr;
    // An empty path would be the working directory.
    if (!g_tmp_scan_dir.isEmpty())
        QDir(g_tmp_scan_dir).removeRecursively();
    g_tmp_scan_dir.clear();
    if (scanFolderHold >= 0)
        ::close(scanFolderHold);
    scanFolderHold = -1;
}
