// The process runner against real helpers of /bin/sh: what it reports, and
// that a helper it ends at the time limit leaves nothing of its own running.
#include "cups/ProcessRunner.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/types.h>

namespace {

// The processes of group `group` that still run (zombies have ended).
int runningInGroup(pid_t group)
{
    int running = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid pgrp ...": the name may hold spaces and ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toInt() == group)
            ++running;
    }
    return running;
}

// Whether the group has ended within `ms` (a killed process is gone at once
// on an idle machine; a loaded one gets its time).
bool groupEnds(pid_t group, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (runningInGroup(group) > 0) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

struct Helper
{
    const char *situation;
    QString program;
    QString script; // run by the program as `-c script`; it prints its own pid first
    int timeoutMs;
    bool started;
    bool finished;
    int exitCode;
};

// Helpers that must run out the limit sleep a minute: far past any limit
// here, and long enough to be seen if a time-out leaves them running.
const Helper helpers[] = {
    { "exits 3", QStringLiteral("/bin/sh"), QStringLiteral("echo $$; exit 3"), 30000, true, true,
        3 },
    { "sleeps past the limit", QStringLiteral("/bin/sh"), QStringLiteral("echo $$; exec sleep 60"),
        1000, true, false, -1 },
    { "closes its output, then sleeps past the limit", QStringLiteral("/bin/sh"),
        QStringLiteral("echo $$; exec >&- 2>&-; sleep 60"), 1000, true, false, -1 },
    { "hangs after forking", QStringLiteral("/bin/sh"),
        QStringLiteral("echo $$; sleep 60 & sleep 60 & wait"), 1000, true, false, -1 },
    { "ends, leaving a child with its output", QStringLiteral("/bin/sh"),
        QStringLiteral("echo $$; sleep 60 &"), 1000, true, false, -1 },
    { "a missing program", QStringLiteral("/nonexistent/helper"), QStringLiteral("true"), 30000,
        false, false, -1 },
};

} // namespace

TEST(ProcessRunner, HelpersEndAsTheyShould)
{
    for (const Helper &helper : helpers) {
        SCOPED_TRACE(helper.situation);
        ProcessOptions options;
        options.timeoutMs = helper.timeoutMs;
        const ProcessResult result
            = runProcess(helper.program, { QStringLiteral("-c"), helper.script }, options);
        EXPECT_EQ(result.started, helper.started);
        EXPECT_EQ(result.finished, helper.finished);
        EXPECT_EQ(result.exitCode, helper.exitCode);
        if (!helper.started)
            continue;
        // Its pid is its group's: whatever it started belongs to that group.
        const pid_t group = result.output.split('\n').value(0).toInt();
        ASSERT_GT(group, 0) << result.output.constData();
        EXPECT_TRUE(groupEnds(group)) << runningInGroup(group) << " still running";
    }
}
