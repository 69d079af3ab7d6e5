/*
 * Republishes the stored printer list from a loop that sleeps a second between ticks; stopLoop
 * cuts that sleep short.
 */
#include "alternative/StatusReader.h"

#include "PrinterGroups.h"
#include "store/StatusManager.h"

namespace {

constexpr int kTickMs = 1000;

} // namespace

StatusReader::StatusReader(QObject *parent)
    : QThread(parent)
{
    refresh();
}

StatusReader::~StatusReader()
{
    stopLoop();
}

void StatusReader::stopLoop()
{
    requestInterruption();
    sleeper.wake();
    wait();
}

QList<Printer_struct> StatusReader::publishedPrinters()
{
    QMutexLocker guard(&mutex);
    return published;
}

void StatusReader::refresh()
{
    fresh.clear();
    // Filled without the lock, so readers of published wait for the copy alone.
    enumStoredPrinters(appendPrinter, &fresh);
    QMutexLocker guard(&mutex);
    published = fresh;
}

void StatusReader::tickHook() { }

void StatusReader::run()
{
    while (!isInterruptionRequested()) {
        if (tick % 6 == 0)
            refresh();
        tickHook();
        // 60 and 0 are both multiples of 6, so the wrap refreshes on two ticks in a row.
        tick = tick == 60 ? 0 : tick + 1;
        sleeper.sleep(kTickMs);
    }
}
