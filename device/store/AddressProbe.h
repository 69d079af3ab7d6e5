#pragma once

#include <QString>

// What the address watch asks of the network and of CUPS, behind one seam so
// that the watch's decisions can be tested on their own.
class AddressProbe
{
public:
    virtual ~AddressProbe() = default;

    // ping_status
    virtual bool answersPing(const QString &address) = 0;
    // get_MacAddressforIP: the MAC address text, or what the lookup printed
    virtual QString macAddress(const QString &address) = 0;
    // snmp_get_deviceSN: the serial number, or the empty text when none came
    virtual QString serialNumber(const QString &address) = 0;
    // printer_is_printing
    virtual bool isPrinting(const QString &queue) = 0;
    // Auto_Change_NetWorkPrinter_IP
    virtual bool changeAddress(const QString &queue, const QString &snHash, const QString &macHash,
        const QString &model, const QString &currentAddress)
        = 0;

    // The real one: ping, arp and ip, SNMP, lpstat and LAN discovery.
    static AddressProbe &network();
};
