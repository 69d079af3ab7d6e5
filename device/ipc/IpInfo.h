#pragma once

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
