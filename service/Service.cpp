#include "Service.h"

#include "Watcher.h"
#include "files/Log.h"
#include "ipc/AppServer.h"
#include "ipc/QuitOnSignal.h"
#include "ipc/Trans_Socket_Client.h"
#include "store/StatusManager.h"

#include <QCoreApplication>
#include <QDebug>

#include <csignal>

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

} // namespace

int startService()
{
    init_log();
    if (app_file_locker.tryLock(ServicePaths::lock_file) != 0)
        return -1;
    // We own the state files from now on: one planted by someone else before
    // we ran is replaced, never believed or written through.
    if (!StatusManager::claimStateFiles())
        qWarning() << "the state files in /tmp could not all be claimed";
    // The print path of every user reports here; who may do what is decided
    // per request by the sender's user id.
    app_server = new AppServer(
        ServicePaths::socket, callback_Server, nullptr, AppServer::AllUsers, kSocketTimeoutMs);
    watcher = new Watcher;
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
    if (startService() != 0)
        return 0;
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
