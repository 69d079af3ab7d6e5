#pragma once

#include "UIStruct.h"

#include <QString>

class PrinterList;
class UIDeviceManager;

// Repairs the address of the current network printer, two ways: the address
// the user types (the printer's CUPS queue is re-pointed there when the
// queue's own printer answers at it), and a change the status service
// noticed (it is asked up to five times). Either way the printer is then
// chosen again from a fresh search.
//
// Threads: the command thread; changeTo also runs on the GUI thread (the
// screens' bridge calls it directly). It keeps no state of its own: the list
// and the device layer it works through guard theirs.
class AddressRepair
{
public:
    // Where the status service listens, and how long one question may take.
    struct Service
    {
        QString server;
        int connectMs;
        int ioMs;
    };

    AddressRepair(UIDeviceManager *devices, PrinterList *printers, Service service);

    // Re-points the current printer's queue at `typed`: 1 when done; 0 when
    // it is not an IPv4 literal, does not answer ping, is not the queue's
    // printer (PrinterAtAddress) or the queue could not be changed.
    int changeTo(const QString &typed);
    // One question to the status service: has the printer's address changed?
    bool askService(const QString &name, int last);

    struct ServiceRepair
    {
        bool answered; // false for a USB or dnssd printer: the service leaves those alone
        int result; // 1 when the service changed the address and the printer is back
        UIStruct_autochangeip_settings record;
    };
    // Asks the service about the current printer until it reports a change
    // (then the printer is chosen again) or five questions went unanswered.
    ServiceRepair fromService();

private:
    UIDeviceManager *m_devices;
    PrinterList *m_printers;
    Service m_service;
};
