#pragma once

#include "PrinterRecords.h"
#include "ipc/HandOff.h"

#include <QByteArray>
#include <QMap>
#include <QThread>

#include <condition_variable>
#include <mutex>

// Stores the device-id reports of the request socket on a thread of its own:
// a store write waits for the status lock, and the main thread, which serves
// both sockets, must never wait for a lock. At most one report waits per
// printer (a newer one replaces it). The destructor stores what still waits
// and ends the thread.
class DeviceIdWriter : public QThread
{
    Q_OBJECT

public:
    explicit DeviceIdWriter(QObject *parent = nullptr);
    ~DeviceIdWriter() override;

    // The record to store under its printer's name.
    void post(const PrinterInfo_struct &info);

protected:
    void run() override;

private:
    std::mutex mutex;
    std::condition_variable posted;
    QMap<QByteArray, PrinterInfo_struct> waiting;
    bool stop = false;
    HandOff ended;
};
