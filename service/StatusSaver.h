#pragma once

#include "AddressCheckThread.h"
#include "InterruptibleSleep.h"
#include "PrinterGroups.h"
#include "ipc/HandOff.h"

#include <QList>
#include <QThread>

#include <mutex>

class SingelStatusThread;

// The service's refresh loop, on a thread of its own: ticks once a second
// and, on every sixth tick of a counter that runs 0..60, reads the supported
// CUPS queues, stores them, has each network printer's address watched and
// hands the USB groups and the network groups to one worker thread each.
// The address watch runs beside it (AddressCheckThread), so a slow check
// delays no status read.
//
// Shared with other threads, under `mutex`: the printer list of the last
// refresh, which the main thread copies (the address-repair server, the
// device-id reports), and the worker list and counts that the statistics
// read. The rest is the loop's alone while it runs. The destructor (main
// thread) asks the loop to stop, wakes its sleep, waits for it and then ends
// every worker.
class StatusSaver : public QThread
{
    Q_OBJECT

public:
    explicit StatusSaver(QObject *parent = nullptr);
    ~StatusSaver() override;

    // A copy of the printers of the last refresh.
    QList<Printer_struct> currentPrinters() const;

    // Refreshes done so far (for the benchmark and the tests).
    int refreshCount() const;
    // Worker posts replaced by newer ones before they were served.
    int replacedPosts() const;

protected:
    void run() override;
    // Asks the loop to stop, wakes its sleep and waits for it; again: nothing.
    void stopLoop();
    // Called after every tick.
    virtual void tickHook();

private:
    void refresh();
    void stopWorker(SingelStatusThread *&worker);
    SingelStatusThread *startWorker();

    // Guards the four members below it.
    mutable std::mutex mutex;
    QList<Printer_struct> printers;
    // Changed by the loop alone; the teardown ends them after the loop.
    QList<SingelStatusThread *> workers;
    int refreshes = 0;
    int replacedByGoneWorkers = 0;

    int tick = 0;
    SingelStatusThread *usbWorker = nullptr;
    SingelStatusThread *netWorker = nullptr;
    InterruptibleSleep sleeper;
    AddressCheckThread addressChecks;
    HandOff ended;
};
