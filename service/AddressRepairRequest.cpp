/*
 * Lays the received bytes over a zeroed record, then reads the flag and both texts from it.
 */
#include "AddressRepairRequest.h"

#include "ipc/IpInfo.h"

#include <algorithm>
#include <cstring>

namespace {

QByteArray fieldText(const char *field, size_t size)
{
    return QByteArray(field, int(strnlen(field, size)));
}

} // namespace

AddressRepairRequest parseAddressRepairRequest(const QByteArray &bytes)
{
    IpInfo info {};
    // Bounded both ways: 16 bytes received leave the other 177 zero, and 300 would copy only 193.
    std::memcpy(&info, bytes.constData(), std::min(size_t(bytes.size()), sizeof info));
    AddressRepairRequest request;
    request.last = info.last != 0;
    request.ip = fieldText(info.ip, sizeof info.ip);
    request.printerName = fieldText(info.printerName, sizeof info.printerName);
    return request;
}
