#include "DeviceIdWriter.h"

#include "store/StatusManager.h"

#include <cstring>

namespace {

// The printer's name as the status store keys it; as a post key, Latin-1
// keeps every byte, so two names never share a key.
QByteArray printerName(const PrinterInfo_struct &info)
{
    return QByteArray(info.printer.name, int(strnlen(info.printer.name, sizeof info.printer.name)));
}

} // namespace

DeviceIdWriter::DeviceIdWriter()
    : worker(
        LatestPostWorker<PrinterInfo_struct>::AtStop::ServeWaiting, [](PrinterInfo_struct &info) {
            StatusManager().savePrinterInfoToFile(printerName(info).constData(), &info);
        })
{ }

void DeviceIdWriter::start()
{
    worker.start();
}

void DeviceIdWriter::post(const PrinterInfo_struct &info)
{
    worker.post(QString::fromLatin1(printerName(info)), info);
}
