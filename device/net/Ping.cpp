#include "net/Ping.h"

#include "cups/ProcessRunner.h"

bool pingAnswers(const QString &address, int deadlineSeconds, int runs)
{
    if (address.isEmpty())
        return false;
    // "--": an address can never be read as an option.
    const QStringList arguments { QStringLiteral("-w"), QString::number(deadlineSeconds),
        QStringLiteral("--"), address };
    ProcessOptions options;
    // ping keeps its own deadline; this only ends a ping that hangs past it.
    options.timeoutMs = (deadlineSeconds + 5) * 1000;
    for (int run = 0; run < runs; ++run) {
        const ProcessResult ping = runProcess(QStringLiteral("ping"), arguments, options);
        if (ping.finished && ping.exitCode == 0)
            return true;
    }
    return false;
}

bool ping_status(const char *address)
{
    if (!address || !*address)
        return false;
    return pingAnswers(QString::fromUtf8(address), 3, 5);
}
