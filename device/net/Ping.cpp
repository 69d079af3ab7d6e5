#include "net/Ping.h"

#include "cups/ProcessRunner.h"

bool ping_status(const char *address)
{
    if (!address || !*address)
        return false;
    const QStringList arguments { QStringLiteral("-w"), QStringLiteral("3"), QStringLiteral("--"),
                                  QString::fromUtf8(address) };
    ProcessOptions options;
    options.timeoutMs = 10000;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const ProcessResult ping = runProcess(QStringLiteral("ping"), arguments, options);
        if (ping.finished && ping.exitCode == 0)
            return true;
    }
    return false;
}
