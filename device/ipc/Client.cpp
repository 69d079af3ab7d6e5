#include "ipc/Client.h"

#include "files/DeviceSettings.h"
#include "ipc/IpInfo.h"

#include <QDebug>
#include <QLocalSocket>

#include <cstring>
#include <sys/socket.h>

const char *const Client::defaultServerName = "/tmp/qnzelserver";

Client::Client(QObject *parent, const QString &name, int connectTimeout, int ioTimeout)
    : QObject(parent)
    , socket(new QLocalSocket)
    , serverName(name)
    , connectTimeoutMs(connectTimeout)
    , ioTimeoutMs(ioTimeout)
{ }

Client::~Client()
{
    socket->close();
    delete socket;
}

char Client::requestPrinterIp(const QString &printerName, int last)
{
    socket->abort();
    char answer = 0;

    // A name the field cannot hold whole (or with a zero byte in it) would
    // reach the service as another printer's name: refuse it before sending.
    const QByteArray name = printerName.toUtf8();
    IpInfo request;
    if (name.size() >= static_cast<int>(sizeof request.printerName) || name.contains('\0')) {
        qDebug() << "[Client][requestPrinterIp] printer name does not fit:" << printerName;
        return 0;
    }

    socket->connectToServer(serverName, QIODevice::ReadWrite);
    if (!socket->waitForConnected(connectTimeoutMs)) {
        qDebug() << "connectToServer false";
        return 0;
    }
    // Anyone may bind the name in /tmp while the service is down: only a
    // listener of root or of the service's user hears our printer names and
    // is believed.
    if (!isServiceListener()) {
        qDebug() << "[Client][requestPrinterIp]" << serverName << "is not the service's";
        socket->abort();
        return 0;
    }

    std::memset(&request, 0, sizeof request);
    request.last = static_cast<uint8_t>(last & 0xff);
    request.ip[0] = '1';
    std::memcpy(request.printerName, name.constData(), static_cast<size_t>(name.size()));

    socket->write(reinterpret_cast<const char *>(&request), sizeof request);
    if (!socket->waitForBytesWritten(ioTimeoutMs)) {
        qDebug() << "waitForBytesWritten false";
        return 0;
    }
    if (readReply(&answer, 1) != 0)
        return 0;
    // The service's whole answer is one byte, 0 or 1, and then it hangs up.
    // Anything else (a listener that echoes the question back, as the
    // service's own request socket does) did not answer this question.
    if ((answer != 0 && answer != 1) || !endsAfterAnswer()) {
        qDebug() << "[Client][requestPrinterIp] not an answer to the question";
        return 0;
    }
    qDebug() << " write success flag" << (answer != 0 ? "true" : "false");
    return answer;
}

bool Client::endsAfterAnswer()
{
    if (socket->bytesAvailable() > 0)
        return false;
    if (socket->state() != QLocalSocket::UnconnectedState)
        socket->waitForDisconnected(ioTimeoutMs);
    return socket->bytesAvailable() == 0 && socket->state() == QLocalSocket::UnconnectedState;
}

bool Client::isServiceListener() const
{
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return DeviceSettings::isServiceOwner(peer.uid);
}

int Client::readReply(char *buffer, int length)
{
    qint64 available = socket->bytesAvailable();
    qDebug() << "nums : " << available;
    qDebug() << "bufSize : " << length;
    if (available <= 0) {
        if (!socket->waitForReadyRead(ioTimeoutMs))
            return -1;
        available = socket->bytesAvailable();
    }
    if (available < length)
        return 1;
    if (socket->read(buffer, length) <= 0)
        return 1;
    return 0;
}
