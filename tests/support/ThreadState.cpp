#include "support/ThreadState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

QByteArray readTaskFile(const QString &task, const char *file)
{
    QFile f(QStringLiteral("/proc/self/task/%1/%2").arg(task, QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The task id of the thread named `name`, or an empty text.
QString taskNamed(const QByteArray &name)
{
    const QByteArray kernelName = name.left(15);
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
        if (readTaskFile(task, "comm").trimmed() == kernelName)
            return task;
    }
    return QString();
}

// Its state letter ("S" asleep, "R" running, ...) and how often it gave the
// processor up of its own accord (each wait it entered); false when gone.
bool look(const QString &task, char *state, QByteArray *waits)
{
    const QByteArray stat = readTaskFile(task, "stat");
    // "tid (comm) S ...": the name may hold spaces and ')'.
    const int close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return false;
    *state = stat[close + 2];
    for (const QByteArray &line : readTaskFile(task, "status").split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            *waits = line.mid(line.indexOf(':') + 1).trimmed();
    }
    return !waits->isEmpty();
}

} // namespace

bool threadAsleep(const QByteArray &name, int windowMs)
{
    const QString task = taskNamed(name);
    char before = 0, after = 0;
    QByteArray waitsBefore, waitsAfter;
    if (task.isEmpty() || !look(task, &before, &waitsBefore) || before != 'S')
        return false;
    QThread::msleep(windowMs);
    return look(task, &after, &waitsAfter) && after == 'S' && waitsAfter == waitsBefore;
}

bool waitUntilThreadAsleep(const QByteArray &name, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!threadAsleep(name)) {
        if (timer.elapsed() > ms)
            return false;
    }
    return true;
}
