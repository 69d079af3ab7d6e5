// A datagram from the network read as an SNMP reply: the device id and the
// serial number are taken from it into callers' fixed buffers.

#include "net/SnmpBer.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65535)
        return 0;
    // An exactly sized copy: a read past the datagram is a sanitizer report.
    const std::vector<char> datagram(data, data + size);
    const char *msg = datagram.empty() ? nullptr : datagram.data();
    const int length = static_cast<int>(size);

    char deviceId[1024];
    snmpParseDeviceId(msg, length, deviceId, sizeof deviceId);
    char serial[65];
    snmpParseSerial(msg, length, serial, sizeof serial);
    char small[5];
    snmpParseSerial(msg, length, small, sizeof small);
    return 0;
}
