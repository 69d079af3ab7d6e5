#pragma once

#include "PrinterRecords.h"
#include "UIStruct.h"

#include <QObject>
#include <QString>

class DeviceIOManager;

// Turns what a printer reports into what the panel shows: the coarse state,
// the three offers (scan, copy, settings), the toner level and the texts.
// The class name is the translation context of its texts.
class StatusPaser : public QObject
{
    Q_OBJECT
public:
    explicit StatusPaser(DeviceIOManager *deviceManager, QObject *parent = nullptr);

    // Reads the printer's status through the manager's transport and fills
    // the record. 0 when the record was filled (also after a failed read);
    // -1, with the record untouched, when nothing could be read at all. The
    // record must hold the previous status: a USB printer that was found but
    // did not answer keeps it.
    int getUIStatus(Printer_struct *printer, UIStruct_status *uistatus);

    static int getSimpleStatus(int code);
    static bool enableScan(int code);
    static bool enableCopy(int code);
    static bool enableSetting(int code);
    static QString getErrorStr(int code, int job);
    static QString getErrorDetail(int code, int job);
    static QString getSimpleStatusStr(int state);

    // Fills every field that follows from a code alone (state, offers,
    // texts; the long text with job value 0) and leaves status, toner,
    // error_str and aux_flag to the caller.
    static void applyCode(int code, UIStruct_status *uistatus);

private:
    DeviceIOManager *m_deviceManager;
};
