#pragma once

#include "AddressCheckThread.h"
#include "DeviceIdWriter.h"
#include "InterruptibleSleep.h"
#include "PrinterGroups.h"
#include "ipc/HandOff.h"

#include <QList>
#include <QString>
#include <QThread>

#include <mutex>

class SingelStatusThread;

// The service's status thread: ticks once a second and, on every sixth tick
// of a counter that runs 0..60, reads the supported CUPS queues, stores them
// and has each network printer's address watched, and hands the USB groups and
// the network groups to one worker thread each. The address watch of the
// printers runs beside it (AddressCheckThread), so a slow check delays no
// status read. Also takes the device-id
// reports of the request socket (set_device_id, main thread), which
// DeviceIdWriter stores.
//
// Shared between threads: only the current printer list, under listMutex.
// The destructor (main thread) asks the loop to stop, wakes its sleep, waits
// for it and then ends every worker.
class StatusSaver : public QThread
{
    Q_OBJECT

public:
    explicit StatusSaver(QObject *parent = nullptr);
    ~StatusSaver() override;

    // A copy of the printers of the last refresh, taken under the list mutex.
    QList<Printer_struct> currentPrinters() const;

    // Refreshes done so far (for the benchmark and the tests).
    int refreshCount() const;
    // Worker posts replaced by newer ones before they were served.
    int replacedPosts() const;

public slots:
    void set_device_id(QString printer, QString device_id);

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

    mutable std::mutex listMutex;
    int tick = 0;
    QList<Printer_struct> printers;
    // Touched by the status thread alone while it runs, and by the teardown
    // after it has ended.
    QList<SingelStatusThread *> workers;
    SingelStatusThread *usbWorker = nullptr;
    SingelStatusThread *netWorker = nullptr;

    InterruptibleSleep sleeper;
    AddressCheckThread addressChecks;
    DeviceIdWriter deviceIds;
    HandOff ended;
    // Guards the worker list for the statistics below, and the counts.
    mutable std::mutex statsMutex;
    int refreshes = 0;
    int replacedByGoneWorkers = 0;
};
