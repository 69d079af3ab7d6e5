#include "LocalServer.h"

#include "AddressRepairRequest.h"
#include "ipc/Client.h"
#include "ipc/IpInfo.h"
#include "store/StatusManager.h"

#include <QDebug>
#include <QLocalSocket>
#include <QTimer>

#include <cstring>

const char *const LocalServer::defaultName = Client::defaultServerName;

namespace {

// Set on a connection once its request has been taken.
const char *const servedProperty = "qnzelServed";

bool isNetworkPrinter(const QList<Printer_struct> &printers, const QByteArray &name)
{
    for (const Printer_struct &printer : printers) {
        if (std::strncmp(printer.name, name.constData(), sizeof printer.name) == 0)
            return std::strncmp(printer.deviceUri, "usb://", 6) != 0;
    }
    return false;
}

} // namespace

LocalServer::LocalServer(PrinterSource printerSource, QObject *parent, const QString &name)
    : QObject(parent)
    , printers(std::move(printerSource))
{
    // Every user's panel asks.
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    QLocalServer::removeServer(name);
    if (server.listen(name))
        connect(
            &server, &QLocalServer::newConnection, this, &LocalServer::serverNewConnectionHandler);
}

LocalServer::~LocalServer()
{
    for (auto &check : checks)
        check.second.join();
}

void LocalServer::serverNewConnectionHandler()
{
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, &LocalServer::receive);
        // A request split over several writes is put together; one that
        // stops half-way is served (or dropped, when too short) after a
        // moment, so a silent client holds nothing.
        QTimer::singleShot(requestWaitMs, socket, [this, socket] {
            if (!socket->property(servedProperty).toBool())
                serve(socket);
        });
    }
}

void LocalServer::receive()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    if (!server.isListening()) {
        qDebug() << "is not listen";
        return;
    }
    if (socket->property(servedProperty).toBool()) {
        socket->readAll();
        return;
    }
    if (socket->bytesAvailable() >= qint64(sizeof(IpInfo)))
        serve(socket);
}

void LocalServer::serve(QLocalSocket *socket)
{
    socket->setProperty(servedProperty, true);
    if (socket->bytesAvailable() < AddressRepairRequest::minimumSize) {
        socket->abort();
        return;
    }
    const AddressRepairRequest request
        = parseAddressRepairRequest(socket->read(qint64(sizeof(IpInfo))));
    socket->readAll();
    qDebug() << "ipInfo.ip" << request.ip;
    qDebug() << "ipInfo.printerName" << request.printerName;
    qDebug() << " ipInfo.last" << (request.last ? "true" : "false");

    // Only a network printer of the current list has an address to check.
    if (!isNetworkPrinter(printers ? printers() : QList<Printer_struct>(), request.printerName)) {
        answer(socket, false);
        return;
    }
    const QString name = QString::fromUtf8(request.printerName);
    auto queued = waiting.find(name);
    if (queued != waiting.end()) {
        queued->append(socket);
        return;
    }
    waiting.insert(name, { socket });
    const QByteArray printerName = request.printerName;
    const bool last = request.last;
    checks[name] = std::thread([this, name, printerName, last] {
        PrinterInfo_struct info {};
        StatusManager store;
        store.getPrinterInfoFromFile(printerName.constData(), &info);
        const int result = store.checkPrinterIp(&info.printer, true, last);
        {
            std::lock_guard<std::mutex> guard(finishedMutex);
            finished.emplace_back(name, result);
        }
        QMetaObject::invokeMethod(this, "collectFinished", Qt::QueuedConnection);
    });
}

void LocalServer::collectFinished()
{
    std::vector<std::pair<QString, int>> done;
    {
        std::lock_guard<std::mutex> guard(finishedMutex);
        done.swap(finished);
    }
    for (const auto &[printer, result] : done) {
        const auto check = checks.find(printer);
        if (check != checks.end()) {
            check->second.join();
            checks.erase(check);
        }
        const QList<QPointer<QLocalSocket>> clients = waiting.take(printer);
        for (const QPointer<QLocalSocket> &socket : clients) {
            if (socket)
                answer(socket, result != 0);
        }
    }
}

void LocalServer::answer(QLocalSocket *socket, bool changed)
{
    const char byte = changed ? 1 : 0;
    if (socket->write(&byte, 1) != 1)
        return;
    // The answer leaves through the event loop; the main thread never
    // waits for a client to read it.
    connect(socket, &QLocalSocket::bytesWritten, socket, [changed] {
        qDebug() << "write succ";
        qDebug() << "write succ flag" << (changed ? "true" : "false");
    });
    socket->flush();
}
