/*
 * Keeps the stored record of one chosen printer current on top of the list loop. The loop's tick
 * and a new choice both end in readAndPublish, which reads the status file without the lock and
 * stores the result under it.
 */
#include "alternative/CurrentStatusReader.h"

#include "store/StatusManager.h"

#include <cstring>

PrinterInfo_struct unknownPrinterRecord()
{
    PrinterInfo_struct record {};
    // Signed fields then read as -1. The printer half stays zero, and its empty name makes
    // tickHook skip the read.
    std::memset(&record.status, 0xFF, sizeof record.status);
    return record;
}

CurrentStatusReader::CurrentStatusReader(QObject *parent)
    : StatusReader(parent)
    , current(unknownPrinterRecord())
{ }

CurrentStatusReader::~CurrentStatusReader()
{
    // The loop calls our tickHook.
    stopLoop();
}

PrinterInfo_struct CurrentStatusReader::currentRecord()
{
    QMutexLocker guard(&mutex);
    return current;
}

void CurrentStatusReader::preRead(const PrinterInfo_struct &) { }

void CurrentStatusReader::readAndPublish(PrinterInfo_struct record)
{
    preRead(record);
    // One byte longer than the field, so a name that fills it still ends in a zero.
    char name[sizeof record.printer.name + 1] = {};
    std::memcpy(name, record.printer.name, sizeof record.printer.name);
    StatusManager().getPrinterInfoFromFile(name, &record);
    {
        QMutexLocker guard(&mutex);
        // The choice may have changed during the unlocked read; a record of the former printer is
        // dropped without a signal.
        if (currentName != QString::fromUtf8(name))
            return;
        current = record;
    }
    emit update_current_printer_status();
}

void CurrentStatusReader::tickHook()
{
    PrinterInfo_struct record;
    {
        QMutexLocker guard(&mutex);
        record = current;
    }
    if (record.printer.name[0])
        readAndPublish(record);
}

void CurrentStatusReader::set_current_printer(QString printer)
{
    const QByteArray name = printer.toUtf8();
    PrinterInfo_struct record = unknownPrinterRecord();
    bool listed = false;
    {
        QMutexLocker guard(&mutex);
        if (printer == currentName)
            return;
        for (const Printer_struct &candidate : published) {
            if (std::strncmp(candidate.name, name.constData(), sizeof candidate.name) == 0) {
                record.printer = candidate;
                listed = true;
                break;
            }
        }
        currentName = printer;
        // Set for an unlisted name too: its record is blank, so the ticks read nothing until
        // another choice.
        current = record;
    }
    if (listed)
        readAndPublish(record);
}
