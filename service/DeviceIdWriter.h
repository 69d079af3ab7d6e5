#pragma once

#include "LatestPostWorker.h"
#include "PrinterRecords.h"

// Stores the device-id reports of the request socket on a thread of its own:
// a store write waits for the status lock, and the main thread, which serves
// both sockets, must never wait for a lock. At most one report waits per
// printer (a newer one replaces it). Every report posted is stored: the
// destructor stores what still waits, posts made before start() included,
// and ends the thread.
class DeviceIdWriter
{
public:
    DeviceIdWriter();

    void start();
    // The record to store under its printer's name.
    void post(const PrinterInfo_struct &info);

private:
    LatestPostWorker<PrinterInfo_struct> worker;
};
