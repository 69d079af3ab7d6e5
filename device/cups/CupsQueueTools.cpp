#include "cups/CupsQueueTools.h"

#include "cups/ProcessRunner.h"
#include "files/HardenedOpen.h"
#include "files/UIConfig.h"
#include "net/Ipv4Literal.h"

#include <QByteArrayList>
#include <QDebug>
#include <QThread>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The tools' messages are parsed, so they must speak English.
const QStringList englishOutput { QStringLiteral("LANG=C"), QStringLiteral("LC_ALL=C") };

// The canonical text of an IP literal of the given family, or empty.
QByteArray canonicalAddress(const char *address, bool ipv4)
{
    if (!address)
        return QByteArray();
    if (ipv4)
        return canonicalIpv4(QString::fromLatin1(address)).toLatin1();
    in6_addr binary;
    char text[INET6_ADDRSTRLEN];
    if (::inet_pton(AF_INET6, address, &binary) != 1
        || !::inet_ntop(AF_INET6, &binary, text, sizeof text))
        return QByteArray();
    return QByteArray(text);
}

// lpstat's first column names a job "<queue>-<job number>". Only an exact
// match counts: the queue "Prefix" is not busy because "Prefix-Long" prints.
bool listsJobOf(const QByteArray &output, const QByteArray &queue)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty() || line.at(0) == ' ' || line.at(0) == '\t')
            continue; // the detail lines of -l are indented
        int end = 0;
        while (end < line.size() && line.at(end) != ' ' && line.at(end) != '\t')
            ++end;
        const QByteArray jobId = line.left(end);
        const int dash = jobId.lastIndexOf('-');
        if (dash <= 0 || dash + 1 == jobId.size())
            continue;
        bool digits = true;
        for (int i = dash + 1; i < jobId.size() && digits; ++i)
            digits = jobId.at(i) >= '0' && jobId.at(i) <= '9';
        if (digits && jobId.left(dash) == queue)
            return true;
    }
    return false;
}

} // namespace

int setPrinterSocketUri(const char *queue, const char *address, const char *, bool ipv4)
{
    if (!queue || !*queue)
        return 0;
    // Only an address, never something lpadmin or the URI could read as more.
    const QByteArray canonical = canonicalAddress(address, ipv4);
    if (canonical.isEmpty()) {
        qDebug() << "[setPrinterSocketUri] not an IP address:" << address;
        return 0;
    }
    const QString host = QString::fromLatin1(canonical);
    const QString uri = ipv4 ? QStringLiteral("socket://%1:9100").arg(host)
                             : QStringLiteral("socket://[%1]:9100").arg(host);
    // Attached option values: a queue name that begins with "-" stays a name.
    const ProcessResult lpadmin = runProcess(QStringLiteral("lpadmin"),
        { QStringLiteral("-p") + QString::fromUtf8(queue), QStringLiteral("-v") + uri,
            QStringLiteral("-L") + host });
    // Refused (no scheduler, a user outside the lpadmin group, a queue it
    // will not take): the queue still points where it did.
    if (!lpadmin.finished || lpadmin.exitCode != 0) {
        qDebug() << "[setPrinterSocketUri] lpadmin refused:" << lpadmin.errors.trimmed();
        return 0;
    }
    // Give the scheduler a moment before callers read the queue back.
    QThread::sleep(1);
    return 1;
}

bool printer_is_printing(const char *queue)
{
    if (!queue || !*queue)
        return false;
    const QByteArray name(queue);

    // The queue's own jobs; lpstat's complaints go to the service log.
    ProcessOptions options;
    options.environment = englishOutput;
    options.errorFd = openSharedFile(UIConfig::log_file, O_WRONLY | O_APPEND);
    const ProcessResult own = runProcess(QStringLiteral("lpstat"),
        { QStringLiteral("-l"), QStringLiteral("-o") + QString::fromUtf8(name) }, options);
    if (options.errorFd >= 0)
        ::close(options.errorFd);
    if (listsJobOf(own.output, name))
        return true;

    // lpstat names jobs after their printer URI, which percent-encodes
    // non-ASCII names; those show only in the list of all queues.
    options.errorFd = -1;
    const ProcessResult all = runProcess(
        QStringLiteral("lpstat"), { QStringLiteral("-l"), QStringLiteral("-o") }, options);
    return listsJobOf(all.output, QUrl::toPercentEncoding(QString::fromUtf8(name)));
}
