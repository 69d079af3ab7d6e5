#include "net/NetIO.h"

#include "cups/CupsPrinters.h"
#include "cups/ProcessRunner.h"
#include "net/SnmpClient.h"

#include <QDebug>
#include <QHostInfo>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<DnssdResolver> dnssdResolver { resolveDnssdUri };

// The host part of a resolved dnssd URI: what follows "scheme://" up to the
// next ':' (so a port ends it; without a port the path stays attached).
QString hostOfResolvedUri(const char *resolved)
{
    const char *colon = strchr(resolved, ':');
    if (!colon || strlen(colon) < 3)
        return QString();
    const char *host = colon + 3;
    const char *end = strchr(host, ':');
    return QString::fromUtf8(host, end ? int(end - host) : int(strlen(host)));
}

// The address a ping prints between the first '(' and the next ')'.
QString addressFromPingOutput(const QByteArray &output)
{
    const QByteArray head = output.left(256);
    const int open = head.indexOf('(');
    if (open < 0)
        return QString();
    const int close = head.indexOf(')', open + 1);
    const QByteArray inside = head.mid(open + 1, close < 0 ? -1 : close - open - 1);
    return QString::fromLatin1(inside.left(127));
}

// A Bonjour service name has no address of its own: CUPS resolves it to a
// URI with a host name, and the system's resolver (through ping, which
// prints the address it chose) turns that into an address.
QHostAddress resolveDnssd(const char *uri, int pingMs)
{
    char resolved[256] = {};
    dnssdResolver.load()(uri, resolved, sizeof resolved);
    const QString host = hostOfResolvedUri(resolved);
    if (host.isEmpty())
        return QHostAddress();
    ProcessOptions options;
    options.timeoutMs = pingMs;
    const ProcessResult ping = runProcess(QStringLiteral("ping"),
                                          { QStringLiteral("-c"), QStringLiteral("1"),
                                            QStringLiteral("--"), host },
                                          options);
    const QString text = addressFromPingOutput(ping.output);
    return text.isEmpty() ? QHostAddress() : resolveHostAddress(text);
}

// The printer's address for a device URI; sets *hasHost to false when the
// URI names no host at all.
QHostAddress addressForUri(const char *uri, int pingMs, bool *hasHost)
{
    *hasHost = true;
    if (strncmp(uri, "dnssd://", 8) == 0)
        return resolveDnssd(uri, pingMs);
    const QString host = QUrl(QString::fromUtf8(uri), QUrl::TolerantMode).host(QUrl::FullyDecoded);
    if (host.isEmpty()) {
        *hasHost = false;
        return QHostAddress();
    }
    return resolveHostAddress(host);
}

bool isLinkLocalText(const QHostAddress &address)
{
    return address.toString().startsWith(QLatin1String("fe80"), Qt::CaseInsensitive);
}

} // namespace

QHostAddress resolveHostAddress(const QString &host)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal;
    const QList<QHostAddress> found = QHostInfo::fromName(host).addresses();
    for (const QHostAddress &candidate : found) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol)
            return candidate;
    }
    for (const QHostAddress &candidate : found) {
        if (candidate.protocol() == QAbstractSocket::IPv6Protocol)
            return candidate;
    }
    return found.isEmpty() ? QHostAddress() : found.first();
}

DnssdResolver setDnssdResolver(DnssdResolver resolver)
{
    return dnssdResolver.exchange(resolver ? resolver : resolveDnssdUri);
}

QString getDeviceUriAddress(const char *uri)
{
    if (!uri)
        return QString();
    bool hasHost = false;
    return addressForUri(uri, NetIO::Timeouts().pingMs, &hasHost).toString();
}

NetIO::NetIO() = default;

NetIO::NetIO(const Timeouts &waits)
    : timeouts(waits)
{ }

NetIO::~NetIO()
{
    delete socket;
}

int NetIO::resolve(const char *newUri)
{
    if (!newUri)
        return -1;
    if (!socketUri.isEmpty() && uri[0] && strcmp(uri, newUri) == 0)
        return 0;
    setUri(newUri);

    bool hasHost = false;
    const QHostAddress resolved = addressForUri(newUri, timeouts.pingMs, &hasHost);
    if (!hasHost || resolved.isNull()) {
        // Forget the previous printer: a later open must not reach it.
        address = QHostAddress();
        socketUri.clear();
        return -1;
    }
    address = resolved;
    socketUri = address.protocol() == QAbstractSocket::IPv6Protocol
            ? QStringLiteral("socket://[") + address.toString() + QLatin1Char(']')
            : QStringLiteral("socket://") + address.toString();
    return 0;
}

bool NetIO::isLinkLocal() const
{
    return isLinkLocalText(address);
}

int NetIO::open(int port)
{
    if (opened || isLinkLocal() || address.isNull())
        return -1;
    delete socket;
    socket = new QTcpSocket;
    socket->connectToHost(address, quint16(port), QIODevice::ReadWrite);
    if (!socket->waitForConnected(timeouts.connectMs)) {
        socket->abort();
        return -1;
    }
    opened = 1;
    return 0;
}

int NetIO::close()
{
    if (!socket)
        return -1;
    if (opened) {
        opened = 0;
        socket->abort();
    }
    return 0;
}

int NetIO::write(const char *buf, int len)
{
    lastError = LinkReadTimedOut;
    if (!opened || !socket || !buf || len < 0)
        return -1;
    const qint64 written = socket->write(buf, len);
    if (written < 0)
        return -1;
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(timeouts.writeMs)) {
            lastError = LinkWriteTimedOut;
            return -1;
        }
    }
    return int(written);
}

void NetIO::beginExchange()
{
    inExchange = true;
    replyDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    if (!opened || !socket)
        return;
    // Whatever has arrived by now answers no request of ours. A printer that
    // keeps sending is not drained for ever: a megabyte, then the request.
    qint64 dropped = socket->bytesAvailable();
    socket->readAll();
    while (dropped < (1 << 20) && socket->waitForReadyRead(0)) {
        dropped += socket->bytesAvailable();
        socket->readAll();
    }
    if (dropped > 0)
        qDebug() << "[NetIO][beginExchange] dropped" << dropped << "bytes nobody asked for";
}

void NetIO::endExchange()
{
    inExchange = false;
}

int NetIO::read(char *buf, int len)
{
    if (!opened || !socket || !buf || len < 0)
        return -1;
    // In an exchange one read wait covers the whole reply, however its bytes
    // trickle in: a printer must not hold the command thread longer than a
    // silent one. Other reads (the scanner's page data, which may take a
    // while to come whole) wait afresh whenever bytes arrive.
    if (inExchange && replyDeadline.isForever())
        replyDeadline = QDeadlineTimer(timeouts.readMs);
    int total = 0;
    while (total < len) {
        lastError = LinkOk;
        const int waitMs = inExchange ? int(replyDeadline.remainingTime()) : timeouts.readMs;
        if (socket->bytesAvailable() <= 0 && !socket->waitForReadyRead(waitMs)) {
            // A time-out or a connection the printer closed: no data in time.
            lastError = LinkReadTimedOut;
            break;
        }
        const qint64 got = socket->read(buf + total, len - total);
        if (got < 1)
            break;
        total += int(got);
    }
    return total == len ? len : -1;
}

int NetIO::read_bulk_some(char *buf, int len, int waitMs)
{
    if (!opened || !socket || !buf || len < 0)
        return -1;
    if (len == 0)
        return 0;
    lastError = LinkOk;
    if (socket->bytesAvailable() <= 0 && !socket->waitForReadyRead(std::max(0, waitMs))) {
        // Still connected: nothing came in time. Otherwise the printer closed.
        if (socket->state() == QAbstractSocket::ConnectedState)
            return 0;
        lastError = LinkReadTimedOut;
        return -1;
    }
    const qint64 got = socket->read(buf, len);
    if (got < 0) {
        lastError = LinkReadTimedOut;
        return -1;
    }
    return int(got);
}

int NetIO::getDeviceId_without_open(char *buf, int len)
{
    if (isLinkLocal() || address.isNull())
        return -1;
    const QByteArray host = address.toString().toLatin1();
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return snmpGetDeviceIdV6(host.constData(), buf, len);
    return snmpGetDeviceIdV4(host.constData(), buf, len);
}

int NetIO::getDeviceId(char *buf, int len)
{
    return getDeviceId_without_open(buf, len);
}

bool NetIO::isConnected()
{
    char scratch[1024] = {};
    return getDeviceId_without_open(scratch, sizeof scratch) == 0;
}

const char *NetIO::getDeviceAddress()
{
    addressText = address.isNull() ? QByteArray() : address.toString().toLatin1();
    return addressText.constData();
}
