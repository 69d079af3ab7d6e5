#include "net/MacAddressLookup.h"

#include "cups/ProcessRunner.h"

#include <QDebug>
#include <QHostAddress>

namespace {

// The tools' output is parsed, so it must not be translated.
ProcessOptions toolOptions()
{
    ProcessOptions options;
    options.timeoutMs = 5000;
    options.environment = QStringList { QStringLiteral("LANG=C"), QStringLiteral("LC_ALL=C") };
    return options;
}

QStringList fieldsOf(const QByteArray &line)
{
    return QString::fromLocal8Bit(line).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// `arp -n -a 192.168.1.5` prints "? (192.168.1.5) at 00:11:22:33:44:55 [ether] on eth0".
QString macFromArp(const QString &address)
{
    const ProcessResult arp = runProcess(QStringLiteral("arp"),
        { QStringLiteral("-n"), QStringLiteral("-a"), address }, toolOptions());
    return fieldsOf(arp.output.split('\n').value(0)).value(3);
}

// `ip neigh` prints "192.168.1.5 dev eth0 lladdr 00:11:22:33:44:55 REACHABLE";
// only the line of exactly this address counts, never one of 192.168.1.50.
QString macFromNeighbourTable(const QString &address)
{
    const ProcessResult neigh
        = runProcess(QStringLiteral("ip"), { QStringLiteral("neigh") }, toolOptions());
    for (const QByteArray &line : neigh.output.split('\n')) {
        const QStringList fields = fieldsOf(line);
        if (fields.value(0) == address)
            return fields.value(4);
    }
    return QString();
}

} // namespace

QString get_MacAddressforIP(const QString &address)
{
    if (QHostAddress(address).isNull()) {
        qDebug() << "[get_MacAddressforIP] not an IP address:" << address;
        return QString();
    }
    // Only to fill the neighbour table; whether it answers does not matter.
    runProcess(QStringLiteral("ping"),
        { QStringLiteral("-w"), QStringLiteral("1"), QStringLiteral("--"), address },
        toolOptions());
    QString mac = macFromArp(address);
    qDebug() << "arp mac:" << mac;
    // Shorter than a MAC address text: arp found nothing (or is missing).
    if (mac.size() <= 15) {
        mac = macFromNeighbourTable(address);
        qDebug() << "ip neigh mac:" << mac;
    }
    return mac;
}
