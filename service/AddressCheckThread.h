#pragma once

#include "LatestPostWorker.h"
#include "PrinterGroups.h"

#include <QList>

// The address watch of the refresh loop's printers, on a thread of its own:
// one check may take seconds of pings and neighbour-table reads (tens of
// seconds with a LAN search), and the status reads of every printer must
// not wait for the checks of all the others. Checks the newest list it was
// given, one printer after the other; a list posted while it checks replaces
// any list still waiting. The destructor stops it between two printers and
// drops a list still waiting: a service that ends watches no address.
class AddressCheckThread
{
public:
    AddressCheckThread();

    void start();
    void post(const QList<Printer_struct> &printers);

private:
    void check(const QList<Printer_struct> &printers);

    LatestPostWorker<QList<Printer_struct>> worker;
};
