#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a host tool from an argument list, never through a shell, so that a
// queue name or an address can only ever be one argument. Every program the
// panel and the service start goes through here: the child execs at once,
// waiting on nobody between fork and exec, inherits none of our descriptors
// (the service's instance lock among them) and is killed when the thread
// that started it dies, so that a service killed mid-spawn leaves nothing
// behind that keeps the next one from starting.
struct ProcessResult
{
    bool started = false; // the program could be started
    bool finished = false; // it ended in time (else its whole group was killed)
    int exitCode = -1; // its exit status when it ended normally
    QByteArray output; // its standard output
    QByteArray errors; // its standard error (unless sent to a file)
};

struct ProcessOptions
{
    int timeoutMs = 30000;
    // Variables set in the child's environment only, e.g. {"LC_ALL", "C"}.
    QStringList environment;
    // Where the child's standard error goes instead of `errors`; opened by the
    // caller (for example without following symlinks). -1 keeps it captured.
    int errorFd = -1;
};

ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const ProcessOptions &options = {});
