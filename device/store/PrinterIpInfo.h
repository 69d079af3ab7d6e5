#pragma once

#include <QString>

// One entry of the printer-address file in memory.
struct PrinterIpInfo
{
    QString name; // the CUPS queue
    QString ip; // the printer's address as last seen in the queue's device URI
    QString makeAndModel;
    QString deviceUri;
    QString macStr; // keyed hash of the printer's MAC address text
    QString snStr; // keyed hash of its serial number
    bool flag = false;
};
