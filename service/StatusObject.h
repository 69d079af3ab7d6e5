#pragma once

#include "LatestPost.h"
#include "PrinterGroups.h"

#include <QObject>

#include <functional>

class DeviceIO;

// Reads the printers' status for one worker thread and stores it in the
// status store: a USB group through its USB transport, all network groups
// with one SNMP device-id query per address. Lives in its worker's thread;
// keeps nothing from one post to the next.
class StatusObject : public QObject
{
    Q_OBJECT

public:
    // Makes the transport of a USB group's printer (the caller deletes it).
    using TransportFactory = std::function<DeviceIO *(Printer_struct *)>;

    explicit StatusObject(QObject *parent = nullptr);

    void setTransportFactory(TransportFactory factory) { makeTransport = std::move(factory); }
    // Where the worker keeps the newest post of each kind; a slot then
    // serves that one rather than the older one its signal carried.
    void setPosts(LatestPost<PrinterGroup> *usb, LatestPost<QList<PrinterGroup>> *net);

public slots:
    void update_status(QList<Printer_struct> printers);
    void update_net_status(QList<QList<Printer_struct>> printers_list);

private:
    TransportFactory makeTransport;
    LatestPost<PrinterGroup> *usbPosts = nullptr;
    LatestPost<QList<PrinterGroup>> *netPosts = nullptr;
};

// The key under which a USB group's post waits: its device.
QString usbPostKey(const PrinterGroup &group);
