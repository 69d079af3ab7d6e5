#pragma once

#include <QByteArray>

// The panel's address-repair question as the service reads it from the
// bytes of one IpInfo record (193 bytes; see ipc/IpInfo.h). Bytes that did
// not arrive count as zeros, bytes beyond the record are not part of it,
// and each text ends at its first zero byte or at the end of its field.
struct AddressRepairRequest
{
    // Fewer bytes than this are no request at all.
    static constexpr int minimumSize = 16;

    bool last = false;
    QByteArray ip;
    QByteArray printerName;
};

AddressRepairRequest parseAddressRepairRequest(const QByteArray &bytes);
