/*
 * Passes each posted list through the worker to check(), which runs on the worker's thread with a
 * store of its own per list.
 */
#include "AddressCheckThread.h"

#include "store/StatusManager.h"

AddressCheckThread::AddressCheckThread()
    : worker(LatestPostWorker<QList<Printer_struct>>::AtStop::DropWaiting,
        [this](QList<Printer_struct> &printers) { check(printers); })
{ }

void AddressCheckThread::start()
{
    worker.start();
}

void AddressCheckThread::post(const QList<Printer_struct> &printers)
{
    // One list waits at most: each post replaces the whole list.
    worker.post(QString(), printers);
}

void AddressCheckThread::check(const QList<Printer_struct> &printers)
{
    StatusManager store;
    for (Printer_struct printer : printers) {
        // A stop takes effect here, so a printer's check already under way runs to its end first.
        if (worker.stopping())
            break;
        store.checkPrinterIp(&printer, false, false);
    }
}
