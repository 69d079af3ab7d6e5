/*
 * Finds the supported CUPS printers periodically on its own thread and spreads the work of reading
 * them. Each refresh publishes the list, updates the stored printers, posts the address checks,
 * then hands USB and network groups to one worker each. A worker is made when its kind of printer
 * appears and deleted when none is left. The mutex guards what other threads may ask for: the
 * list, the workers and the counts.
 */
#include "StatusSaver.h"

#include "SingelStatusThread.h"
#include "SupportedModels.h"
#include "cups/CupsPrinters.h"
#include "store/StatusManager.h"

namespace {

constexpr int kTickMs = 1000;
// Refresh on ticks 0, 6, ..., 60 of a counter that runs 0..60.
constexpr int kRefreshEvery = 6;
constexpr int kLastTick = 60;

struct Collecting
{
    const QThread *thread;
    QList<Printer_struct> *found;
};

int collectPrinter(void *userData, Printer_struct *printer)
{
    auto *collecting = static_cast<Collecting *>(userData);
    if (printer && isDeviceSupported(printer))
        collecting->found->append(*printer);
    // A refresh under way when the service stops goes on with what it has.
    return collecting->thread->isInterruptionRequested() ? 0 : 1;
}

} // namespace

StatusSaver::StatusSaver(QObject *parent)
    : QThread(parent)
{
    addressChecks.start();
}

StatusSaver::~StatusSaver()
{
    // The loop must have ended before the workers go, since a refresh could still post to them or
    // start another.
    stopLoop();
    for (SingelStatusThread *worker : workers) {
        worker->stop();
        delete worker;
    }
    workers.clear();
}

void StatusSaver::stopLoop()
{
    // The flag is set before the wake, so a loop roused from its sleep sees it and leaves.
    requestInterruption();
    sleeper.wake();
    wait();
    ended.take();
}

QList<Printer_struct> StatusSaver::currentPrinters() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return printers;
}

int StatusSaver::refreshCount() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return refreshes;
}

int StatusSaver::replacedPosts() const
{
    std::lock_guard<std::mutex> guard(mutex);
    // Counts of deleted workers are carried along, so the total does not drop when a worker goes.
    int replaced = replacedByGoneWorkers;
    for (SingelStatusThread *worker : workers)
        replaced += worker->replacedPosts();
    return replaced;
}

void StatusSaver::tickHook() { }

void StatusSaver::run()
{
    while (!isInterruptionRequested()) {
        if (tick % kRefreshEvery == 0)
            refresh();
        tickHook();
        // Tick 60 refreshes and wraps to 0, which refreshes again one tick later: eleven refreshes
        // in 61 ticks.
        tick = tick == kLastTick ? 0 : tick + 1;
        sleeper.sleep(kTickMs);
    }
    ended.give();
}

void StatusSaver::refresh()
{
    QList<Printer_struct> fresh;
    Collecting collecting { this, &fresh };
    enumCupsPrinters(collectPrinter, &collecting);
    {
        std::lock_guard<std::mutex> guard(mutex);
        printers = fresh;
    }
    StatusManager().replacePrintersInFile(fresh);
    addressChecks.post(fresh);

    QList<PrinterGroup> usbGroups;
    QList<PrinterGroup> netGroups;
    for (const PrinterGroup &group : groupPrinters(fresh))
        (isUsbGroup(group) ? usbGroups : netGroups).append(group);

    if (usbGroups.isEmpty()) {
        stopWorker(usbWorker);
    } else {
        if (!usbWorker)
            usbWorker = startWorker();
        // One post per device, so a newer post replaces just that device's waiting one; the
        // network groups go together in a single post.
        for (const PrinterGroup &group : usbGroups)
            usbWorker->postStatus(group);
    }
    if (netGroups.isEmpty()) {
        stopWorker(netWorker);
    } else {
        if (!netWorker)
            netWorker = startWorker();
        netWorker->postNetStatus(netGroups);
    }
    // Counted last: once the count has grown, that refresh has made its posts.
    std::lock_guard<std::mutex> guard(mutex);
    ++refreshes;
}

SingelStatusThread *StatusSaver::startWorker()
{
    auto *worker = new SingelStatusThread;
    {
        std::lock_guard<std::mutex> guard(mutex);
        workers.append(worker);
    }
    worker->start();
    return worker;
}

void StatusSaver::stopWorker(SingelStatusThread *&worker)
{
    if (!worker)
        return;
    {
        // Leaving the list and adding its count happen under one lock, so replacedPosts neither
        // misses this worker nor counts it twice, and cannot reach it once deleted.
        std::lock_guard<std::mutex> guard(mutex);
        workers.removeOne(worker);
        replacedByGoneWorkers += worker->replacedPosts();
    }
    // Outside the lock, because stopping waits for the read under way and would block everyone
    // asking for the printers.
    worker->stop();
    delete worker;
    worker = nullptr;
}
