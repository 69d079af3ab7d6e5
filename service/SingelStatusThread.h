#pragma once

#include "LatestPost.h"
#include "PrinterGroups.h"
#include "StatusObject.h"
#include "ipc/HandOff.h"

#include <QThread>

#include <mutex>

// One worker of the refresh loop (USB or network): a thread with an event
// loop in which its StatusObject serves the posts. The owner starts it, and
// ends it with quit() and wait() before deleting it.
//
// Posts are kept as LatestPost: a USB group waits at most once per device,
// the network groups at most once, however slow the reads are.
class SingelStatusThread : public QThread
{
    Q_OBJECT

public:
    explicit SingelStatusThread(QObject *parent = nullptr);
    ~SingelStatusThread() override;

    // Called by the refresh loop's thread.
    void postStatus(const PrinterGroup &printers);
    void postNetStatus(const QList<PrinterGroup> &printers_list);

    // A held list for repostPrinters (no caller in the service): replaced
    // only by a list that starts with the same printer name.
    bool setPrinters(const QList<Printer_struct> &printers);
    void repostPrinters();

    StatusObject &statusObject() { return object; }
    // Posts replaced by newer ones before they were served.
    int replacedPosts() const;

protected:
    // The event loop, in which the status object serves the posts.
    void run() override;

signals:
    void update_status(QList<Printer_struct> printers);
    void update_net_status(QList<QList<Printer_struct>> printers_list);

private:
    std::mutex mutex;
    StatusObject object;
    QList<Printer_struct> held;
    LatestPost<PrinterGroup> usbPosts;
    LatestPost<QList<PrinterGroup>> netPosts;
    HandOff ended;
};
