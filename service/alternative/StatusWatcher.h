#pragma once

#include "InterruptibleSleep.h"
#include "PrinterRecords.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class DeviceManager;
class WatcherStatusThread;

// Where a StatusWatcher takes its printers from: true, the supported CUPS
// queues; false, the printer list of the status file.
extern std::atomic<bool> use_status_thread;

// Follows the printer list and one chosen printer's status, once a second,
// and signals changes of either. Nothing in the service makes one.
class StatusWatcher : public QThread
{
    Q_OBJECT

public:
    explicit StatusWatcher(QObject *parent = nullptr);
    ~StatusWatcher() override;

    PrinterInfo_struct currentRecord();
    QList<Printer_struct> publishedPrinters();
    QString currentPrinterName();
    // Only refill the fresh list (not published).
    void fillFromCups();
    void fillFromStore();

    // Takes the record as the chosen printer's when it names that printer.
    void publish(const PrinterInfo_struct &record);
    // The published printer of that name into *found; false when none.
    bool findPublished(const QString &name, Printer_struct *found);

signals:
    void update_current_printer_status();
    void update_printerlist();

public slots:
    void set_current_printer(QString printer);
    void set_device_id(QString printer, QString device_id);

protected:
    void run() override;
    virtual void tickHook();

private:
    void refresh();

    QMutex mutex;
    int tick = 0;
    WatcherStatusThread *companion = nullptr;
    DeviceManager *devices;
    QList<Printer_struct> fresh;
    QString currentName;
    PrinterInfo_struct current {};
    QList<Printer_struct> published;
    InterruptibleSleep sleeper;
};

// Two printer lists differ in count, or in a printer's address, name,
// device URI, make and model, connection, default flag or status.
bool printerListsDiffer(const QList<Printer_struct> &a, const QList<Printer_struct> &b);
