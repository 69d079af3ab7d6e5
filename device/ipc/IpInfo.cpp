/*
 * Turns a received block into an IpInfoRequest, reading the text fields within their bounds.
 */
#include "ipc/IpInfo.h"

#include <cstddef>
#include <cstring>

namespace {

QByteArray fieldText(const char *field, size_t size)
{
    // A field with no zero byte is taken at its full size, never beyond.
    return QByteArray(field, int(::strnlen(field, size)));
}

} // namespace

bool readIpInfoRequest(const char *bytes, int count, IpInfoRequest *request)
{
    if (!bytes || !request || count < 16)
        return false;
    IpInfo info;
    std::memset(&info, 0, sizeof info);
    // A 70-byte request fills last, ip and five bytes of printerName; the rest stays zero.
    std::memcpy(&info, bytes, count < int(sizeof info) ? size_t(count) : sizeof info);
    request->last = info.last != 0;
    request->ip = fieldText(info.ip, sizeof info.ip);
    request->printerName = QString::fromUtf8(fieldText(info.printerName, sizeof info.printerName));
    return true;
}
