// The private scheduler itself: queues made through it are what libcups and
// the CUPS tools of this process see, and it goes away when asked.
#include "support/CupsFixture.h"
#include "cups/ProcessRunner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>

namespace {

// Reads one option of a queue as libcups lists it to this process. An unknown queue or an unset
// option gives an empty string.
QString dests(const char *option, const char *queue)
{
    cups_dest_t *list = nullptr;
    const int count = cupsGetDests(&list);
    cups_dest_t *dest = cupsGetDest(queue, nullptr, count, list);
    const char *value = dest ? cupsGetOption(option, dest->num_options, dest->options) : nullptr;
    // The value points into the list, so it is copied before the list is freed.
    const QString result = value ? QString::fromUtf8(value) : QString();
    cupsFreeDests(count, list);
    return result;
}

// Gone, or ended and waiting to be reaped by init (which may take a while).
bool processGone(qint64 pid)
{
    // Up to 50 looks, 100 ms apart, give the process about 5 s to end.
    for (int i = 0; i < 50; ++i) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = status.readAll();
        // From "State:\tZ (zombie)" the four characters after the 6-character tag are a tab and "Z
        // (", which trims to a leading Z.
        const int state = text.indexOf("State:");
        if (state >= 0 && text.mid(state + 6, 4).trimmed().startsWith('Z'))
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

TEST(CupsFixture, QueuesShowInLpstatAndInDests)
{
    CupsFixture cups;
    ASSERT_TRUE(cups.isRunning());
    EXPECT_EQ(qgetenv("CUPS_SERVER"), cups.socketPath().toLocal8Bit());

    ASSERT_TRUE(cups.addQueue(QStringLiteral("Office"), QStringLiteral("socket://127.0.0.5:9100")));
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Plain"), QStringLiteral("usb://Other/Model?serial=7"),
        CupsFixture::Driver::Raw));

    // LC_ALL=C keeps lpstat's text untranslated, so the searches below can match.
    const ProcessResult listed = runProcess(QStringLiteral("lpstat"), { QStringLiteral("-v") },
        { 10000, { QStringLiteral("LC_ALL=C") }, -1 });
    ASSERT_TRUE(listed.finished);
    // The newline in the searched text makes the address match to its end, not just as a prefix.
    EXPECT_NE(listed.output.indexOf("Office: socket://127.0.0.5:9100\n"), -1)
        << listed.output.constData();
    EXPECT_NE(listed.output.indexOf("Plain: usb://Other/Model?serial=7\n"), -1)
        << listed.output.constData();

    EXPECT_EQ(
        dests("printer-make-and-model", "Office"), QString::fromLatin1(CupsFixture::nickName));
    EXPECT_EQ(dests("device-uri", "Office"), QStringLiteral("socket://127.0.0.5:9100"));
    EXPECT_FALSE(dests("printer-make-and-model", "Plain").startsWith(QStringLiteral("NORVEL")));
}

TEST(CupsFixture, StopEndsItsOwnScheduler)
{
    CupsFixture cups;
    ASSERT_TRUE(cups.isRunning());
    // Read first, because stop() sets it back to 0.
    const qint64 pid = cups.pid();
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
    cups.stop();
    EXPECT_TRUE(processGone(pid));
    // Refused by isRunning() before the script is run.
    EXPECT_FALSE(cups.addQueue(QStringLiteral("Late"), QStringLiteral("socket://127.0.0.5:9100")));
}

TEST(CupsFixture, SchedulerDoesNotOutliveItsOwner)
{
    // A test that dies without running its destructors: the script watches
    // the owner it was given and stops the scheduler when that process ends.
    QProcess owner;
    // This process plays the owner; its 30 s outlast the 15 s the script may take to start.
    owner.start(QStringLiteral("sleep"), { QStringLiteral("30") });
    ASSERT_TRUE(owner.waitForStarted());
    QTemporaryDir dir(QStringLiteral("/tmp/owner.XXXXXX"));
    const ProcessResult started = runProcess(CupsFixture::scriptPath(),
        { QStringLiteral("start"), dir.path(), QString::number(owner.processId()) },
        { 15000, {}, -1 });
    ASSERT_EQ(started.exitCode, 0) << started.errors.constData();
    const int at = started.output.indexOf("CUPSD_PID=");
    ASSERT_NE(at, -1);
    // All text after the tag is converted, so this line has to end the output; further lines would
    // give 0 and fail the next check.
    const qint64 pid = started.output.mid(at + 10).trimmed().toLongLong();
    ASSERT_GT(pid, 0);

    owner.kill();
    // Waiting also reaps the killed child, so its process id does not linger as a zombie.
    owner.waitForFinished();
    EXPECT_TRUE(processGone(pid));
}
