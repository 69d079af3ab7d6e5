#pragma once

#include "InterruptibleSleep.h"
#include "PrinterRecords.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

class DeviceManager;

// A status loop for one chosen printer: every 6 s it lists the supported
// CUPS queues and, when the chosen printer is among them, reads its device
// status and stores it raw in the status file. Nothing in the service makes
// one; the destructor stops the loop and waits for it.
class StatusThread : public QThread
{
    Q_OBJECT

public:
    explicit StatusThread(QObject *parent = nullptr);
    ~StatusThread() override;

    void stop();

public slots:
    void set_current_printer(QString printer);
    // True from the choice of a printer until its first status is stored.
    bool is_locked_get_status();

protected:
    void run() override;

private:
    bool pending = false;
    QList<Printer_struct> printers;
    QStringList names;
    DeviceManager *devices;
    QString current;
    QMutex mutex;
    DeviceStatus_struct record {};
    InterruptibleSleep sleeper;
};
