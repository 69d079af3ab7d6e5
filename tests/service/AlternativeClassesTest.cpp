// The alternative status loops and readers, which the service carries but
// never makes: each one stops and is waited for when it goes away, making
// one leaves the live status file alone, and the readers follow the file.
#include "StatusSaver.h"
#include "alternative/CurrentStatusReader.h"
#include "alternative/StatusReader.h"
#include "alternative/StatusSaverThread.h"
#include "alternative/StatusThread.h"
#include "alternative/StatusWatcher.h"
#include "files/UIConfig.h"
#include "store/StatusManager.h"
#include "support/ThreadState.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

Printer_struct printer(const char *name)
{
    Printer_struct p {};
    std::snprintf(p.name, sizeof p.name, "%s", name);
    std::snprintf(p.makeAndModel, sizeof p.makeAndModel, "NORVEL Tessiro M3 Series");
    std::snprintf(p.deviceUri, sizeof p.deviceUri, "socket://127.0.0.9:9100");
    return p;
}

QByteArray statusFile()
{
    QFile file(QString::fromLatin1(UIConfig::status_file));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AlternativeStatusClasses, StopPromptlyAndLeaveTheStatusFileAlone)
{
    StatusManager store;
    ASSERT_EQ(store.replacePrintersInFile({ printer("Office") }), 0);
    PrinterInfo_struct info {};
    info.printer = printer("Office");
    info.status.TonelStatusLevelK = 55;
    ASSERT_EQ(store.savePrinterInfoToFile("Office", &info), 0);
    const QByteArray before = statusFile();

    // No CUPS scheduler here: the loops that list queues find none.
    ::setenv("CUPS_SERVER", "/tmp/no-scheduler.sock", 1);
    StatusSaver owner;
    const std::function<QThread *()> makers[] = {
        [] { return new StatusThread; },
        [] { return new StatusWatcher; },
        [] { return new StatusReader; },
        [] { return new CurrentStatusReader; },
        [&owner] { return new StatusSaverThread(&owner); },
    };
    for (const auto &make : makers) {
        std::unique_ptr<QThread> thread(make());
        SCOPED_TRACE(thread->metaObject()->className());
        EXPECT_EQ(statusFile(), before) << "made";
        thread->start();
        // In its sleep between two rounds: the destructor must cut it short.
        ASSERT_TRUE(waitUntilThreadAsleep(thread->metaObject()->className()));
        QElapsedTimer timer;
        timer.start();
        thread.reset();
        EXPECT_LT(timer.elapsed(), 2000) << "a destructor waits out no sleep";
    }
}

TEST(AlternativeStatusClasses, CurrentStatusReaderFollowsTheChosenPrinter)
{
    StatusManager store;
    ASSERT_EQ(store.replacePrintersInFile({ printer("Office"), printer("Lab") }), 0);
    PrinterInfo_struct info {};
    info.printer = printer("Office");
    info.status.TonelStatusLevelK = 61;
    ASSERT_EQ(store.savePrinterInfoToFile("Office", &info), 0);

    CurrentStatusReader reader;
    QSignalSpy updates(&reader, &CurrentStatusReader::update_current_printer_status);
    reader.set_current_printer(QStringLiteral("Office"));
    EXPECT_EQ(updates.count(), 1);
    EXPECT_STREQ(reader.currentRecord().printer.name, "Office");
    EXPECT_EQ(reader.currentRecord().status.TonelStatusLevelK, 61);

    // A printer the file does not list: no record, nothing known, no signal.
    reader.set_current_printer(QStringLiteral("Elsewhere"));
    EXPECT_EQ(updates.count(), 1);
    EXPECT_STREQ(reader.currentRecord().printer.name, "");
    EXPECT_EQ(reader.currentRecord().status.TonelStatusLevelK, -1);

    // The loop reads the chosen printer's record once a second.
    reader.set_current_printer(QStringLiteral("Office"));
    info.status.TonelStatusLevelK = 12;
    ASSERT_EQ(store.savePrinterInfoToFile("Office", &info), 0);
    reader.start();
    QElapsedTimer timer;
    timer.start();
    while (reader.currentRecord().status.TonelStatusLevelK != 12 && timer.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_EQ(reader.currentRecord().status.TonelStatusLevelK, 12);
}
