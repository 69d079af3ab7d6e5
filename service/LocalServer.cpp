#include "LocalServer.h"

#include "AddressRepairRequest.h"
#include "ipc/Client.h"
#include "ipc/IpInfo.h"
#include "ipc/ServerThread.h"
#include "ipc/Trans_Socket_Server.h"
#include "store/StatusManager.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

const char *const LocalServer::defaultName = Client::defaultServerName;

namespace {

bool isNetworkPrinter(const QList<Printer_struct> &printers, const QByteArray &name)
{
    for (const Printer_struct &printer : printers) {
        if (std::strncmp(printer.name, name.constData(), sizeof printer.name) == 0)
            return std::strncmp(printer.deviceUri, "usb://", 6) != 0;
    }
    return false;
}

// Closes a connection after reading what is left of its request: a Unix
// socket closed with unread bytes would reset the client's end before it
// has read its answer.
void closeConnection(int fd)
{
    char rest[1024];
    for (int i = 0; i < 64 && ::recv(fd, rest, sizeof rest, MSG_DONTWAIT) > 0; ++i) { }
    ::close(fd);
}

} // namespace

LocalServer::LocalServer(PrinterSource printerSource, QObject *parent, const QString &name)
    : QObject(parent)
    , printers(std::move(printerSource))
    // Every user's panel asks.
    , thread(new ServerThread(name, 0666, requestWaitMs, int(sizeof(IpInfo))))
{
    connect(thread, &ServerThread::client_connect, this, &LocalServer::client_connect);
    thread->start();
}

LocalServer::~LocalServer()
{
    delete thread;
    for (auto &check : checks)
        check.second.thread.join();
    for (int fd : awaiting.takeAll())
        ::close(fd);
}

bool LocalServer::isListening() const
{
    return thread->isListening();
}

void LocalServer::client_connect(int fd)
{
    thread->takeConnection();
    char bytes[sizeof(IpInfo)];
    ssize_t got;
    do {
        got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < AddressRepairRequest::minimumSize) {
        closeConnection(fd);
        return;
    }
    const AddressRepairRequest request = parseAddressRepairRequest(QByteArray(bytes, int(got)));
    // The request's lines (and "write succ" after the answer) are the server's own log.
    qDebug() << "ipInfo.ip" << request.ip;
    qDebug() << "ipInfo.printerName" << request.printerName;
    qDebug() << " ipInfo.last" << (request.last ? "true" : "false");

    // Only a network printer of the current list has an address to check.
    if (!isNetworkPrinter(printers ? printers() : QList<Printer_struct>(), request.printerName)) {
        answer(fd, false);
        return;
    }
    const QString name = QString::fromUtf8(request.printerName);
    // A person who asks under many uids (a range of subordinate ones, or
    // uids of no account) is one asker, as for the waiting places: twenty
    // such uids must not queue twenty checks ahead of the panel's.
    const uid_t user = awaiting.shareOf(Trans_Socket_Server::peerUser(fd));
    // The user's question is already under check, or waits for a check.
    const bool asked = isAwaited({ name, user });
    await({ name, user }, fd);
    if (asked)
        return;
    if (checks.count(name) != 0) {
        std::deque<Queued> &waiting = queued[name];
        // A user whose clients were all pushed out may still have a check waiting.
        const bool waitsAlready = std::any_of(waiting.begin(), waiting.end(),
            [user](const Queued &other) { return other.user == user; });
        if (!waitsAlready)
            waiting.push_back({ user, request.last, request.printerName });
        return;
    }
    startCheck(request.printerName, user, request.last);
}

void LocalServer::startCheck(const QByteArray &printerName, uid_t user, bool last)
{
    const QString name = QString::fromUtf8(printerName);
    Running &running = checks[name];
    running.check = notices.begin(name, user, last);
    const bool lastForFile = running.check.lastForFile;
    running.thread = std::thread([this, name, printerName, lastForFile] {
        PrinterInfo_struct info {};
        StatusManager store;
        store.getPrinterInfoFromFile(printerName.constData(), &info);
        const int result = store.checkPrinterIp(&info.printer, true, lastForFile);
        {
            std::lock_guard<std::mutex> guard(finishedMutex);
            finished.emplace_back(name, result);
        }
        QMetaObject::invokeMethod(this, "collectFinished", Qt::QueuedConnection);
    });
}

void LocalServer::startQueued(const QString &printer)
{
    const auto waiting = queued.find(printer);
    if (waiting == queued.end())
        return;
    while (!waiting->second.empty()) {
        const Queued next = waiting->second.front();
        waiting->second.pop_front();
        // A user whose clients were all pushed out has nobody to tell.
        if (isAwaited({ printer, next.user })) {
            startCheck(next.printerName, next.user, next.last);
            break;
        }
    }
    if (waiting->second.empty())
        queued.erase(waiting);
}

void LocalServer::await(const Asker &asker, int fd)
{
    // The answer comes when the check ends, however long it takes.
    const int pushedOut
        = awaiting.admit({ fd, asker.second, WaitingConnections::Clock::time_point::max() });
    if (pushedOut >= 0) {
        askerOf.erase(pushedOut);
        closeConnection(pushedOut);
    }
    askerOf[fd] = asker;
}

bool LocalServer::isAwaited(const Asker &asker) const
{
    for (const auto &waiting : askerOf) {
        if (waiting.second == asker)
            return true;
    }
    return false;
}

void LocalServer::collectFinished()
{
    std::vector<std::pair<QString, int>> done;
    {
        std::lock_guard<std::mutex> guard(finishedMutex);
        done.swap(finished);
    }
    for (const auto &ended : done) {
        const QString &printer = ended.first;
        const auto check = checks.find(printer);
        if (check == checks.end())
            continue;
        check->second.thread.join();
        const AddressNotices::Check finishedCheck = check->second.check;
        checks.erase(check);
        const bool changed = notices.end(finishedCheck, ended.second != 0);
        const Asker asker { printer, finishedCheck.user };
        awaiting.retain([&](const WaitingConnections::Connection &client) {
            const auto asked = askerOf.find(client.fd);
            if (asked->second != asker)
                return true;
            answer(client.fd, changed);
            askerOf.erase(asked);
            return false;
        });
        startQueued(printer);
    }
}
void LocalServer::answer(int fd, bool changed)
{
    // One byte always fits an empty socket buffer: the main thread never
    // waits for a client to read it.
    const char byte = changed ? 1 : 0;
    if (::send(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1) {
        qDebug() << "write succ";
        qDebug() << "write succ flag" << (changed ? "true" : "false");
    }
    closeConnection(fd);
}
