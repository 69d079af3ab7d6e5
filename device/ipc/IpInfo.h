#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The panel's question to the status service: has this printer's address
// changed? Sent as one 193-byte block; the answer is one byte (1 changed,
// 0 not).
//
//   offset 0    1 byte    last: the caller's last-attempt flag
//   offset 1   64 bytes   ip: "1" and zeros (the service ignores it)
//   offset 65 128 bytes   printerName: the CUPS queue name, UTF-8, zero-terminated
#pragma pack(push, 1)
struct IpInfo
{
    uint8_t last;
    char ip[64];
    char printerName[128];
};
#pragma pack(pop)
static_assert(sizeof(IpInfo) == 193, "the request is 193 bytes");

// A request as the service reads it from whatever a local client sent.
struct IpInfoRequest
{
    bool last = false;
    QByteArray ip;
    QString printerName;
};

// Fewer than 16 bytes are no request (false). Otherwise the first 193
// bytes are the request, missing bytes count as zero, and each text ends at
// its first zero byte or at the end of its field (a name of 128 bytes has
// no terminator).
bool readIpInfoRequest(const char *bytes, int count, IpInfoRequest *request);
