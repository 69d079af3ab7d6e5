#pragma once

#include "alternative/StatusReader.h"

#include <QString>
#include <QStringList>

// A StatusReader that also follows one chosen printer's record in the
// status file, once a second, and signals when it was read.
class CurrentStatusReader : public StatusReader
{
    Q_OBJECT

public:
    explicit CurrentStatusReader(QObject *parent = nullptr);
    ~CurrentStatusReader() override;

    PrinterInfo_struct currentRecord();

signals:
    void update_current_printer_status();
    void update_printerlist();

public slots:
    void set_current_printer(QString printer);

protected:
    void tickHook() override;
    // Called with the record about to be read.
    virtual void preRead(const PrinterInfo_struct &record);

private:
    void readAndPublish(PrinterInfo_struct record);

    QString currentName;
    PrinterInfo_struct current {};
};

// A record of no printer whose status is all -1 (nothing known).
PrinterInfo_struct unknownPrinterRecord();
