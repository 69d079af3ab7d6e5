#include "AddressCheckThread.h"

#include "store/StatusManager.h"

AddressCheckThread::AddressCheckThread(QObject *parent)
    : QThread(parent)
{ }

AddressCheckThread::~AddressCheckThread()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        stop = true;
        posted.notify_all();
    }
    wait();
    ended.take();
}

void AddressCheckThread::post(const QList<Printer_struct> &printers)
{
    std::lock_guard<std::mutex> guard(mutex);
    waiting = printers;
    posted.notify_all();
}

std::optional<QList<Printer_struct>> AddressCheckThread::take()
{
    std::unique_lock<std::mutex> guard(mutex);
    posted.wait(guard, [this] { return stop || waiting.has_value(); });
    if (stop)
        return std::nullopt;
    std::optional<QList<Printer_struct>> printers;
    printers.swap(waiting);
    return printers;
}

bool AddressCheckThread::stopping()
{
    std::lock_guard<std::mutex> guard(mutex);
    return stop;
}

void AddressCheckThread::run()
{
    StatusManager store;
    while (const std::optional<QList<Printer_struct>> printers = take()) {
        for (Printer_struct printer : *printers) {
            if (stopping())
                break;
            store.checkPrinterIp(&printer, false, false);
        }
    }
    ended.give();
}
