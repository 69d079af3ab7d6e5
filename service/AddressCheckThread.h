#pragma once

#include "PrinterGroups.h"
#include "ipc/HandOff.h"

#include <QList>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <optional>

// The address watch of the refresh loop's printers, on a thread of its own:
// one check may take seconds of pings and neighbour-table reads (tens of
// seconds with a LAN search), and the status reads of every printer must
// not wait for the checks of all the others. Checks the newest list it was
// given, one printer after the other; a list posted while it checks replaces
// any list still waiting. The destructor stops it between two printers.
class AddressCheckThread : public QThread
{
    Q_OBJECT

public:
    explicit AddressCheckThread(QObject *parent = nullptr);
    ~AddressCheckThread() override;

    void post(const QList<Printer_struct> &printers);

protected:
    void run() override;

private:
    // The next list to check, or none; guarded by mutex.
    std::optional<QList<Printer_struct>> take();
    bool stopping();

    std::mutex mutex;
    std::condition_variable posted;
    std::optional<QList<Printer_struct>> waiting;
    bool stop = false;
    HandOff ended;
};
