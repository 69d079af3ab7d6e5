/*
 * Runs command lines through /bin/sh and decodes their output as UTF-8; the system check uses this
 * to set a shared flag.
 */
#include "cups/HostShell.h"

#include "cups/ProcessRunner.h"

#include <QDebug>

std::atomic<bool> bUbuntuOS { false };

QString run_command(const QString &commandLine, bool all)
{
    const ProcessResult result
        = runProcess(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), commandLine });
    // Only a failed start gives a null string; after a time-out or non-zero exit, the output so
    // far is still returned.
    if (!result.started)
        return QString();
    QByteArray output = result.output;
    if (!all) {
        // The first line, read as one piece of at most 511 bytes.
        const int newline = output.indexOf('\n');
        // The newline is kept and counted: "ab\n" yields 3 bytes.
        output = output.left(newline < 0 ? 511 : qMin(newline + 1, 511));
    }
    return QString::fromUtf8(output);
}

QString check_ubuntu_os()
{
    const QString system = run_command(QStringLiteral("uname -a"), false);
    qDebug() << system;
    // Without its first letter, the match accepts either case there; a null string gives false.
    bUbuntuOS = system.contains(QLatin1String("buntu"));
    return system;
}
