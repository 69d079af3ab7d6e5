/*
 * Turns a device-id report into a printer record: parse the id, find the printer among those
 * served, post the record to the writer. A report that fails at parsing or lookup is dropped
 * without a message.
 */
#include "DeviceIdReports.h"

#include "DeviceStatus.h"

#include <cstring>

DeviceIdReports::DeviceIdReports(PrinterSource printerSource, QObject *parent)
    : QObject(parent)
    , printers(std::move(printerSource))
{
    writer.start();
}

void DeviceIdReports::set_device_id(QString printer, QString device_id)
{
    const QByteArray deviceId = device_id.toLatin1();
    DeviceStatus_struct parsed {};
    if (parseDeviceStatus(deviceId.constData(), &parsed) != 0)
        return;
    PrinterInfo_struct info {};
    convertDeviceStatus(&parsed, &info.status);

    const QByteArray name = printer.toUtf8();
    // Without a source the list is empty, so no report finds its printer.
    const QList<Printer_struct> served = printers ? printers() : QList<Printer_struct>();
    bool known = false;
    for (const Printer_struct &candidate : served) {
        if (std::strncmp(candidate.name, name.constData(), sizeof candidate.name) == 0) {
            info.printer = candidate;
            known = true;
            break;
        }
    }
    // A report for a queue we do not serve would plant a record that no
    // refresh ever replaces.
    if (!known)
        return;
    // Replaces what the copy from the last refresh carried: a printer that reports counts as
    // connected.
    info.printer.status = 0;
    info.printer.isConnected = true;
    writer.post(info);
}
