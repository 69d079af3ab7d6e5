#pragma once

#include "PrinterGroups.h"

#include <QObject>

#include <functional>

class DeviceIO;

// Reads the printers' status for one worker thread and stores it in the
// status store: a USB group through its USB transport, all network groups
// with one SNMP device-id query per address. Its worker calls the slots
// directly on the worker's thread, one post at a time; it keeps nothing from
// one post to the next.
class StatusObject : public QObject
{
    Q_OBJECT

public:
    // Makes the transport of a USB group's printer (the caller deletes it).
    using TransportFactory = std::function<DeviceIO *(Printer_struct *)>;

    explicit StatusObject(QObject *parent = nullptr);

    void setTransportFactory(TransportFactory factory) { makeTransport = std::move(factory); }

public slots:
    void update_status(QList<Printer_struct> printers);
    void update_net_status(QList<QList<Printer_struct>> printers_list);

private:
    TransportFactory makeTransport;
};
