#include "Service.h"

#include "InstanceLock.h"
#include "Watcher.h"
#include "files/LeftoverFiles.h"
#include "files/Log.h"
#include "ipc/AppServer.h"
#include "ipc/QuitOnSignal.h"
#include "ipc/Trans_Socket_Client.h"
#include "store/StatusManager.h"

#include <QCoreApplication>
#include <QDebug>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace ServicePaths {
const char *const lock_file = "/tmp/.qnzelservice_locker_m3";
const char *const socket = "/tmp/qnzeltransrw_m3";
} // namespace ServicePaths

FileLocker app_file_locker;
AppServer *app_server = nullptr;
Watcher *watcher = nullptr;

namespace {

// How long a client of the request socket may keep the main thread waiting
// for its request or for room for the reply.
constexpr int kSocketTimeoutMs = 2000;

// How long a start waits for the holder of the instance lock to answer, or
// to let go of it: a child of a killed service dies within moments, and a
// service that has just taken the lock listens within a second or two even
// on a loaded machine.
constexpr int kHolderWaitMs = 10000;

// A start killed between making its lock file or a socket under a fresh
// name and putting it in place left that name behind, one per kill.
// They go while this start holds the single-instance lock: no other service
// makes any beside these paths then.
void removeWhatKilledStartsLeft()
{
    LeftoverFiles::removeBeside(ServicePaths::lock_file, TemporaryName::Kind::Lock);
    LeftoverFiles::removeBeside(ServicePaths::socket, TemporaryName::Kind::Socket);
    LeftoverFiles::removeBeside(LocalServer::defaultName, TemporaryName::Kind::Socket);
}

} // namespace

int startService()
{
    init_log();
    // The lock is ours alone: another user's file at the path (one that
    // would make us believe a service runs) is taken back where we may.
    switch (InstanceLock(app_file_locker, ServicePaths::lock_file, ServicePaths::socket)
                .take(kHolderWaitMs)) {
    case InstanceLock::Outcome::Taken:
        break;
    case InstanceLock::Outcome::AnotherRuns:
        qInfo() << "another status service runs";
        return -1;
    case InstanceLock::Outcome::HeldWithoutAnswer:
        // Not a running service, and not ours to take: fail, so that a
        // supervisor tries again, rather than end as if a service ran.
        qCritical() << ServicePaths::lock_file << "stays held by a process that does not answer on"
                    << ServicePaths::socket;
        return -2;
    case InstanceLock::Outcome::Refused:
        qCritical().noquote() << QStringLiteral("cannot take %1: %2 (another user's?)")
                                     .arg(QString::fromLatin1(ServicePaths::lock_file),
                                         QString::fromLocal8Bit(strerror(errno)));
        return -2;
    }
    removeWhatKilledStartsLeft();
    // We own the state files from now on: one planted by someone else before
    // we ran is replaced, never believed or written through.
    if (!StatusManager::claimStateFiles()) {
        qCritical() << "the state files in /tmp cannot be ours (another user's?)";
        return -2;
    }
    // The print path of every user reports here; who may do what is decided
    // per request by the sender's user id.
    app_server = new AppServer(
        ServicePaths::socket, callback_Server, nullptr, AppServer::AllUsers, kSocketTimeoutMs);
    if (!app_server->isListening()) {
        qCritical() << "cannot listen on" << ServicePaths::socket << "(another user's?)";
        return -2;
    }
    watcher = new Watcher;
    if (!watcher->localServer().isListening()) {
        qCritical() << "cannot listen on" << LocalServer::defaultName << "(another user's?)";
        return -2;
    }
    watcher->start();
    return 0;
}

void stopService()
{
    if (watcher) {
        delete watcher;
        watcher = nullptr;
    }
    if (app_server) {
        delete app_server;
        app_server = nullptr;
    }
    app_file_locker.unlock();
}

int runService(int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QuitOnSignal quitOnSignal({ SIGINT, SIGHUP });
    const int started = startService();
    if (started == -1)
        return 0;
    if (started != 0) {
        // A fixed path another user holds: say so and fail, never run
        // without a socket or the status file, never end in silence.
        stopService();
        return 1;
    }
    const int result = app.exec();
    stopService();
    return result;
}

void relayTransRequest(char *buffer, int length)
{
    if (!buffer || length <= 0)
        return;
    // The reply of a peer that hangs up mid-way must not be waited for forever.
    Trans_Socket_Client client(ServicePaths::socket, kSocketTimeoutMs);
    client.send(buffer, length);
}
