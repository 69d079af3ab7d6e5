#pragma once

#include <QByteArray>

// One request on the service's Unix socket, split into its parts. A request
// is a command, "://" and the rest; the command is the text before the first
// "://" when that follows at least one character, else the whole text.
//
//   quit[://...]                         end the service
//   dvid://<printer>?...deviceid=<id>    a printer's IEEE-1284 device id
//   start://...   result://...           the print path's own requests
struct ServiceRequest
{
    enum class Command { Quit, Start, Result, DeviceId, Other };

    Command command = Command::Other;
    // "dvid" only: the name up to the first '?' that follows at least one
    // character (or all of the rest), and the text after the first
    // "deviceid=" (empty when there is none).
    QByteArray printer;
    QByteArray deviceId;
};

// `text` ends at its first zero byte or after `size` bytes.
ServiceRequest parseServiceRequest(const char *text, int size);
