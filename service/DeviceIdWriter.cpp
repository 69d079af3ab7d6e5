#include "DeviceIdWriter.h"

#include "store/StatusManager.h"

DeviceIdWriter::DeviceIdWriter(QObject *parent)
    : QThread(parent)
{ }

DeviceIdWriter::~DeviceIdWriter()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        stop = true;
    }
    posted.notify_all();
    wait();
    ended.take();
}

void DeviceIdWriter::post(const PrinterInfo_struct &info)
{
    const QByteArray name(
        info.printer.name, int(strnlen(info.printer.name, sizeof info.printer.name)));
    {
        std::lock_guard<std::mutex> guard(mutex);
        waiting.insert(name, info);
    }
    posted.notify_one();
}

void DeviceIdWriter::run()
{
    for (;;) {
        QMap<QByteArray, PrinterInfo_struct> reports;
        bool ending = false;
        {
            std::unique_lock<std::mutex> guard(mutex);
            posted.wait(guard, [this] { return stop || !waiting.isEmpty(); });
            reports.swap(waiting);
            ending = stop;
        }
        for (auto it = reports.begin(); it != reports.end(); ++it)
            StatusManager().savePrinterInfoToFile(it.key().constData(), &it.value());
        if (ending)
            break;
    }
    ended.give();
}
