// A datagram from the network read as an SNMP reply, by every reader a
// query uses: the device id and the serial number into callers' fixed
// buffers (with and without the request id of our requests), the whole walk
// with its out fields and its binding callback, the last value, and the
// multi-host query's handler, which hands the device id to a small buffer.

#include "net/SnmpBer.h"
#include "net/SnmpClient.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void seeBinding(const char *oid, int oidLength, int, const char *value, int valueLength, void *)
{
    // Read every byte handed over: a sanitizer then sees any span that
    // reaches past the datagram.
    volatile unsigned sum = 0;
    for (int i = 0; i < oidLength; ++i)
        sum = sum + static_cast<unsigned char>(oid[i]);
    for (int i = 0; i < valueLength; ++i)
        sum = sum + static_cast<unsigned char>(value[i]);
}

void delivered(const char *, const char *deviceId, int, void *)
{
    if (std::strlen(deviceId) > 15)
        __builtin_trap(); // the handler must cut the id to the caller's 16 bytes
}

} // namespace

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
    snmpReadDeviceId(msg, length, deviceId, sizeof deviceId, kSnmpDeviceIdRequestId);
    char serial[65];
    snmpParseSerial(msg, length, serial, sizeof serial);
    snmpReadSerial(msg, length, serial, sizeof serial, kSnmpPlainRequestId);
    char small[5];
    snmpParseSerial(msg, length, small, sizeof small);

    int version = 0;
    char community[16];
    char requestId = 0, errorStatus = 0, errorIndex = 0;
    snmpParseResponse(msg, length, &version, community, sizeof community, &requestId, &errorStatus,
        &errorIndex, seeBinding, nullptr);

    char value[64];
    int valueLength = 0;
    if (snmpParseValue(msg, length, value, sizeof value, &valueLength)
        && (valueLength < 0 || valueLength > int(sizeof value)))
        __builtin_trap();
    snmpMatchValue(msg, length, "\x2B\x06\x01\x04\x01", 5);

    char buffer[16];
    SnmpQueryContext context;
    context.buffer = buffer;
    context.bufferSize = sizeof buffer;
    context.callback = delivered;
    snmpHandleReply(&context, msg, length);
    return 0;
}
