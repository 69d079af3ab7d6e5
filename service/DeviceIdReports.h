#pragma once

#include "DeviceIdWriter.h"
#include "PrinterGroups.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Takes the device-id reports of the request socket, in the main thread
// (set_device_id, connected to the request server's signal): a report whose
// device id carries a status, for a printer of the last refresh, becomes
// that printer's record, which the writer stores on its own thread. Keeps no
// state between reports: the printers are read from the refresh loop each
// time, the records wait in the writer.
class DeviceIdReports : public QObject
{
    Q_OBJECT

public:
    // The printers of the last refresh.
    using PrinterSource = std::function<QList<Printer_struct>()>;

    explicit DeviceIdReports(PrinterSource printerSource, QObject *parent = nullptr);

public slots:
    void set_device_id(QString printer, QString device_id);

private:
    PrinterSource printers;
    DeviceIdWriter writer;
};
