#pragma once

#include <QString>

// Tells whether the device that answers at an IPv4 address is a queue's
// printer, the way the automatic address change tells a printer that moved:
// over SNMP, by the model in its device id and by its serial number, whose
// keyed hash the status service keeps for the queue in the printer-address
// file. Asked before a queue is re-pointed at an address someone typed: a
// host that merely answers ping, or another printer, must never receive the
// queue's jobs.
//
// Stateless; it blocks its caller for the SNMP questions (up to some seconds
// for an address where nothing answers SNMP).
class PrinterAtAddress
{
public:
    enum class Verdict {
        QueuePrinter, // a supported model with the queue's serial number (or none is known)
        NoPrinter, // no device id came: not a printer, or not one that speaks SNMP
        UnsupportedModel, // a printer of a model the panel does not serve
        OtherPrinter, // another serial number than the queue's, or none could be read
    };

    // `address` must be an IPv4 literal; `queue` names the CUPS queue.
    static Verdict identify(const QString &queue, const QString &address);
};
