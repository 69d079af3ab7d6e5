#pragma once

#include "InterruptibleSleep.h"
#include "PrinterRecords.h"

#include <QList>
#include <QMutex>
#include <QThread>

// Follows the printer list of the status file: re-reads it on every sixth
// tick of a once-a-second loop. Nothing in the service makes one.
class StatusReader : public QThread
{
    Q_OBJECT

public:
    explicit StatusReader(QObject *parent = nullptr);
    ~StatusReader() override;

    QList<Printer_struct> publishedPrinters();

protected:
    void run() override;
    virtual void tickHook();
    // Stops the loop and waits for it; a subclass whose tickHook the loop
    // calls does so before it goes away.
    void stopLoop();
    void refresh();

    QMutex mutex;
    QList<Printer_struct> published;

private:
    int tick = 0;
    QList<Printer_struct> fresh;
    InterruptibleSleep sleeper;
};
