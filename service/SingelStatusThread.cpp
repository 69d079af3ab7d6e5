#include "SingelStatusThread.h"

#include <cstring>

SingelStatusThread::SingelStatusThread(QObject *parent)
    : QThread(parent)
{
    qRegisterMetaType<QList<Printer_struct>>();
    qRegisterMetaType<QList<QList<Printer_struct>>>();
    object.setPosts(&usbPosts, &netPosts);
    connect(this, &SingelStatusThread::update_status, &object, &StatusObject::update_status);
    connect(
        this, &SingelStatusThread::update_net_status, &object, &StatusObject::update_net_status);
    object.moveToThread(this);
}

SingelStatusThread::~SingelStatusThread()
{
    // The owner has ended the event loop; a thread still running here would
    // be destroyed under its own feet.
    quit();
    wait();
    ended.take();
}

void SingelStatusThread::run()
{
    exec();
    ended.give();
}

void SingelStatusThread::postStatus(const PrinterGroup &printers)
{
    if (usbPosts.put(usbPostKey(printers), printers))
        emit update_status(printers);
}

void SingelStatusThread::postNetStatus(const QList<PrinterGroup> &printers_list)
{
    if (netPosts.put(QString(), printers_list))
        emit update_net_status(printers_list);
}

bool SingelStatusThread::setPrinters(const QList<Printer_struct> &printers)
{
    std::lock_guard<std::mutex> guard(mutex);
    const char *given = printers.isEmpty() ? "" : printers.first().name;
    const char *mine = held.isEmpty() ? "" : held.first().name;
    if (std::strncmp(given, mine, sizeof(Printer_struct::name)) != 0)
        return false;
    held = printers;
    return true;
}

void SingelStatusThread::repostPrinters()
{
    QList<Printer_struct> copy;
    {
        std::lock_guard<std::mutex> guard(mutex);
        copy = held;
    }
    if (!copy.isEmpty())
        emit update_status(copy);
}

int SingelStatusThread::replacedPosts() const
{
    return usbPosts.replacedCount() + netPosts.replacedCount();
}
