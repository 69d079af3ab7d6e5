#include "net/SnmpBer.h"

#include "files/DeviceSettings.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// OID contents of ppmPrinterIEEE1284DeviceId of port 1
// (1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1, the printer port monitor MIB).
const unsigned char kDeviceIdOid[]
    = { 0x2B, 0x06, 0x01, 0x04, 0x01, 0x95, 0x0B, 0x01, 0x02, 0x01, 0x02, 0x01, 0x01, 0x03, 0x01 };
// OID contents of sysObjectID.0 (1.3.6.1.2.1.1.2.0).
const unsigned char kSysObjectIdOid[] = { 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00 };

// kSnmpDeviceIdRequestId and kSnmpPlainRequestId as they go on the wire.
const unsigned char kDeviceIdRequestId[] = { 0x66, 0x02, 0x52, 0x0B };
const unsigned char kZeroRequestId[] = { 0x00 };

constexpr int kSnmpV1 = 0;
constexpr int kSnmpV2c = 1;

// Bytes of a whole TLV whose contents are `contentLength` bytes long.
int tlvSize(int contentLength)
{
    return 1 + berWriteLength(contentLength, nullptr) + contentLength;
}

// Appends to a fixed buffer; once something does not fit, every further
// write is dropped and `ok` stays false.
class ByteWriter
{
public:
    ByteWriter(char *out, int size)
        : m_out(out)
        , m_size(size)
    { }

    void put(unsigned char byte) { putBytes(&byte, 1); }
    void putBytes(const void *bytes, int count)
    {
        if (!m_ok || count > m_size - m_used) {
            m_ok = false;
            return;
        }
        if (count > 0)
            memcpy(m_out + m_used, bytes, count);
        m_used += count;
    }
    void putHeader(unsigned char tag, int contentLength)
    {
        char length[3];
        const int lengthSize = berWriteLength(contentLength, length);
        put(tag);
        if (lengthSize == 0)
            m_ok = false;
        putBytes(length, lengthSize);
    }

    bool ok() const { return m_ok; }
    int used() const { return m_used; }

private:
    char *m_out;
    int m_size;
    int m_used = 0;
    bool m_ok = true;
};

struct GetRequest
{
    int version;
    const std::string *community;
    const unsigned char *requestId;
    int requestIdLength;
    const void *oid;
    int oidLength;
    int bindings;
};

// Every request we send is one GetRequest, laid out as
//
//   30 LL                      message
//      02 01 vv                version (0 SNMPv1, 1 SNMPv2c)
//      04 LL <community>       community
//      A0 LL                   GetRequest-PDU
//         02 LL <id>           request-id
//         02 01 00             error-status
//         02 01 00             error-index
//         30 LL                variable-bindings
//            30 LL             one binding, repeated `bindings` times
//               06 LL <oid>    the object
//               05 00          NULL value
//
// Every LL is one byte below 128 and 81 nn or 82 hh ll above; with one
// binding and a short community every length is a single byte.
int writeGetRequest(const GetRequest &request, char *out, int outSize)
{
    if (request.community->size() > size_t(kSnmpMaxCommunity))
        return -1;
    const int communityLength = int(request.community->size());
    const int binding = tlvSize(request.oidLength) + tlvSize(0);
    // Bounded by the check against kSnmpMaxRequest below long before it overflows.
    if (request.bindings < 1 || request.bindings > kSnmpMaxRequest)
        return -1;
    const int bindingList = request.bindings * tlvSize(binding);
    const int pdu = tlvSize(request.requestIdLength) + 2 * tlvSize(1) + tlvSize(bindingList);
    const int message = tlvSize(1) + tlvSize(communityLength) + tlvSize(pdu);
    if (tlvSize(message) > kSnmpMaxRequest || tlvSize(message) > outSize)
        return -1;

    ByteWriter w(out, outSize);
    w.putHeader(kBerSequence, message);
    w.putHeader(kBerInteger, 1);
    w.put(request.version);
    w.putHeader(kBerOctetString, communityLength);
    w.putBytes(request.community->data(), communityLength);
    w.putHeader(kSnmpGetRequest, pdu);
    w.putHeader(kBerInteger, request.requestIdLength);
    w.putBytes(request.requestId, request.requestIdLength);
    w.putHeader(kBerInteger, 1);
    w.put(0);
    w.putHeader(kBerInteger, 1);
    w.put(0);
    w.putHeader(kBerSequence, bindingList);
    for (int i = 0; i < request.bindings; ++i) {
        w.putHeader(kBerSequence, binding);
        w.putHeader(kBerOid, request.oidLength);
        w.putBytes(request.oid, request.oidLength);
        w.putHeader(kBerNull, 0);
    }
    return w.ok() ? w.used() : -1;
}

std::string communityOrSetting(const char *community)
{
    return community ? std::string(community) : DeviceSettings::snmpCommunity();
}

// Reads one TLV header at `p`: the tag must be `tag`; on success `contents`
// and `length` describe the contents, which lie wholly before `end`.
const char *readHeader(const char *p, const char *end, unsigned char tag, int *length)
{
    if (p >= end || static_cast<unsigned char>(*p) != tag)
        return nullptr;
    return berReadLength(p + 1, end, length);
}

// An INTEGER field of the header: hands out its first content byte.
const char *readIntegerField(const char *p, const char *end, char *firstByte)
{
    int length = 0;
    p = readHeader(p, end, kBerInteger, &length);
    if (!p || length < 1)
        return nullptr;
    if (firstByte)
        *firstByte = *p;
    return p + length;
}

// Whether the INTEGER contents at `p` (`length` bytes, two's complement,
// most significant first) have the value `expected`. Any length is read,
// as an agent may pad a number with leading bytes.
bool integerEquals(const char *p, int length, int64_t expected)
{
    const bool negative = length > 0 && (static_cast<unsigned char>(p[0]) & 0x80);
    // Bytes beyond the last eight must only extend the sign.
    const unsigned char extension = negative ? 0xFF : 0x00;
    for (int i = 0; i + 8 < length; ++i) {
        if (static_cast<unsigned char>(p[i]) != extension)
            return false;
    }
    uint64_t value = negative ? ~uint64_t(0) : 0;
    for (int i = length > 8 ? length - 8 : 0; i < length; ++i)
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<int64_t>(value) == expected;
}

// The walk shared by the parsers; `pduTagB` is a second accepted PDU tag
// (0 for none); with `expectedId` given, a request-id of another value
// refuses the reply.
bool walkResponse(const char *msg, int length, unsigned char pduTagB, int *version, char *community,
    int communitySize, char *requestId, char *errorStatus, char *errorIndex,
    SnmpValueCallback callback, void *context, std::optional<int64_t> expectedId = std::nullopt)
{
    if (!msg || length < 2)
        return false;
    const char *end = msg + length;
    int fieldLength = 0;

    // The message SEQUENCE covers exactly the rest of the datagram.
    const char *p = readHeader(msg, end, kBerSequence, &fieldLength);
    if (!p || p + fieldLength != end)
        return false;

    p = readHeader(p, end, kBerInteger, &fieldLength);
    if (!p || fieldLength < 1)
        return false;
    if (version)
        *version = static_cast<unsigned char>(*p);
    p += fieldLength;

    p = readHeader(p, end, kBerOctetString, &fieldLength);
    if (!p)
        return false;
    if (community) {
        if (fieldLength >= communitySize)
            return false;
        memcpy(community, p, fieldLength);
        community[fieldLength] = '\0';
    }
    p += fieldLength;

    // The PDU, too, reaches exactly to the end.
    if (p >= end)
        return false;
    const auto pduTag = static_cast<unsigned char>(*p);
    if (pduTag != kSnmpGetResponse && (pduTagB == 0 || pduTag != pduTagB))
        return false;
    p = berReadLength(p + 1, end, &fieldLength);
    if (!p || p + fieldLength != end)
        return false;

    if (expectedId) {
        int idLength = 0;
        const char *id = readHeader(p, end, kBerInteger, &idLength);
        if (!id || idLength < 1 || !integerEquals(id, idLength, *expectedId))
            return false;
    }
    p = readIntegerField(p, end, requestId);
    if (p)
        p = readIntegerField(p, end, errorStatus);
    if (p)
        p = readIntegerField(p, end, errorIndex);
    if (!p)
        return false;

    p = readHeader(p, end, kBerSequence, &fieldLength);
    if (!p || p + fieldLength != end)
        return false;
    while (p < end) {
        p = readHeader(p, end, kBerSequence, &fieldLength);
        if (!p)
            return false;
        const char *bindingEnd = p + fieldLength;
        int oidLength = 0;
        const char *oid = readHeader(p, bindingEnd, kBerOid, &oidLength);
        if (!oid)
            return false;
        p = oid + oidLength;
        if (p >= bindingEnd)
            return false;
        const int tag = static_cast<unsigned char>(*p);
        int valueLength = 0;
        const char *value = berReadLength(p + 1, bindingEnd, &valueLength);
        if (!value || value + valueLength != bindingEnd)
            return false;
        if (callback)
            callback(oid, oidLength, tag, value, valueLength, context);
        p = bindingEnd;
    }
    return p == end;
}

// Copies a value's bytes as text: at most `limit` characters and a terminator.
void copyText(SnmpTextValue *target, const char *value, int valueLength, int limit)
{
    if (!target || !target->text || target->size < 1)
        return;
    int count = valueLength;
    if (count > limit)
        count = limit;
    if (count > target->size - 1)
        count = target->size - 1;
    memcpy(target->text, value, count);
    target->text[count] = '\0';
    target->accepted = true;
}

struct LastValue
{
    const char *value = nullptr;
    int length = 0;
    bool seen = false;
};

void rememberLastValue(const char *, int, int, const char *value, int valueLength, void *context)
{
    auto *last = static_cast<LastValue *>(context);
    last->value = value;
    last->length = valueLength;
    last->seen = true;
}

SnmpReply readText(const char *msg, int length, char *out, int outSize, SnmpValueCallback callback,
    int limit, std::optional<int64_t> requestId)
{
    if (!out || outSize < 1)
        return SnmpReply::NotAResponse;
    // The value lands in scratch first, so that `out` keeps its text unless
    // this very reply carries a new one.
    char scratch[kSnmpMaxDeviceId + 1];
    SnmpTextValue target;
    target.text = scratch;
    target.size = limit + 1;
    if (!walkResponse(msg, length, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, callback,
            &target, requestId))
        return SnmpReply::NotAResponse;
    if (!target.accepted)
        return SnmpReply::NoValue;
    const size_t count = strnlen(scratch, size_t(outSize) - 1);
    memcpy(out, scratch, count);
    out[count] = '\0';
    return SnmpReply::Value;
}

} // namespace

const char *berReadLength(const char *p, const char *end, int *length)
{
    if (!p || !end || !length || p >= end)
        return nullptr;
    const auto first = static_cast<unsigned char>(*p++);
    int64_t value = first;
    if (first & 0x80) {
        const int count = first & 0x7F;
        // 0x80 alone is the indefinite form, which no SNMP message uses.
        if (count == 0 || count > 4 || count > end - p)
            return nullptr;
        value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | static_cast<unsigned char>(*p++);
    }
    if (value > end - p)
        return nullptr;
    *length = int(value);
    return p;
}

int berWriteLength(int length, char *out)
{
    if (length < 0 || length > 0xFFFF)
        return 0;
    if (length < 0x80) {
        if (out)
            out[0] = char(length);
        return 1;
    }
    if (length <= 0xFF) {
        if (out) {
            out[0] = char(0x81);
            out[1] = char(length);
        }
        return 2;
    }
    if (out) {
        out[0] = char(0x82);
        out[1] = char(length >> 8);
        out[2] = char(length & 0xFF);
    }
    return 3;
}

int berEncodeOid(const char *dottedOid, char *out)
{
    if (!dottedOid || !out)
        return -1;
    const size_t textLength = strnlen(dottedOid, kBerMaxOidText + 1);
    if (textLength > size_t(kBerMaxOidText))
        return 0;

    uint32_t arcs[kBerMaxOidText / 2 + 1];
    int arcCount = 0;
    const char *p = dottedOid;
    for (;;) {
        if (*p < '0' || *p > '9')
            return 0; // an empty arc, a stray character or a leading/trailing dot
        uint64_t arc = 0;
        while (*p >= '0' && *p <= '9') {
            arc = arc * 10 + uint64_t(*p - '0');
            if (arc > UINT32_MAX)
                return 0;
            ++p;
        }
        arcs[arcCount++] = uint32_t(arc);
        if (*p == '\0')
            break;
        if (*p != '.')
            return 0;
        ++p;
    }
    // The first two arcs share one byte: 40 * first + second.
    if (arcCount < 2 || arcs[0] > 2 || arcs[1] > 39)
        return 0;

    int used = 0;
    out[used++] = char(arcs[0] * 40 + arcs[1]);
    for (int i = 2; i < arcCount; ++i) {
        // Base 128, most significant group first, bit 7 on all but the last.
        char groups[5];
        int groupCount = 0;
        uint32_t arc = arcs[i];
        do {
            groups[groupCount++] = char(arc & 0x7F);
            arc >>= 7;
        } while (arc != 0);
        while (groupCount > 1)
            out[used++] = char(groups[--groupCount] | 0x80);
        out[used++] = groups[0];
    }
    return used;
}

int snmpBuildGetRequest(int bindings, const char *dottedOid, const char *community, char *out)
{
    if (!dottedOid || !out || bindings < 1)
        return -1;
    char oid[kBerMaxOidBytes];
    const int oidLength = berEncodeOid(dottedOid, oid);
    if (oidLength <= 0)
        return -1;
    const std::string text = communityOrSetting(community);
    const GetRequest request { kSnmpV1, &text, kZeroRequestId, int(sizeof kZeroRequestId), oid,
        oidLength, bindings };
    return writeGetRequest(request, out, kSnmpMaxRequest);
}

int snmpBuildDeviceIdRequest(const char *community, char *out, int outSize)
{
    if (!out)
        return -1;
    const std::string text = communityOrSetting(community);
    const GetRequest request { kSnmpV2c, &text, kDeviceIdRequestId, int(sizeof kDeviceIdRequestId),
        kDeviceIdOid, int(sizeof kDeviceIdOid), 1 };
    return writeGetRequest(request, out, outSize);
}

int snmpBuildDiscoveryRequest(const char *community, char *out, int outSize)
{
    if (!out)
        return -1;
    const std::string text = communityOrSetting(community);
    const GetRequest request { kSnmpV1, &text, kZeroRequestId, int(sizeof kZeroRequestId),
        kSysObjectIdOid, int(sizeof kSysObjectIdOid), 1 };
    return writeGetRequest(request, out, outSize);
}

bool snmpParseResponse(const char *msg, int length, int *version, char *community,
    int communitySize, char *requestId, char *errorStatus, char *errorIndex,
    SnmpValueCallback callback, void *context)
{
    return walkResponse(msg, length, 0, version, community, communitySize, requestId, errorStatus,
        errorIndex, callback, context);
}

bool snmpParseValue(const char *msg, int length, char *value, int valueSize, int *valueLength)
{
    if (!value || !valueLength || valueSize < 0)
        return false;
    LastValue last;
    if (!walkResponse(msg, length, kSnmpSetRequest, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
            rememberLastValue, &last))
        return false;
    if (!last.seen || last.length > valueSize)
        return false;
    if (last.length > 0)
        memcpy(value, last.value, last.length);
    *valueLength = last.length;
    return true;
}

bool snmpMatchValue(const char *msg, int length, const char *expected, int expectedLength)
{
    char value[kSnmpMaxRequest];
    int valueLength = 0;
    if (!snmpParseValue(msg, length, value, int(sizeof value), &valueLength))
        return false;
    if (!expected)
        return true;
    return valueLength == expectedLength && memcmp(value, expected, valueLength) == 0;
}

void outputDeviceIdValue(
    const char *, int, int tag, const char *value, int valueLength, void *context)
{
    if (tag != kBerOctetString)
        return;
    copyText(static_cast<SnmpTextValue *>(context), value, valueLength, kSnmpMaxDeviceId);
}

void outputDeviceSNValue(
    const char *, int, int tag, const char *value, int valueLength, void *context)
{
    // An agent that has no serial answers with NULL (SNMPv1 error replies echo
    // the request's NULL) or with one of the exception tags; none is a serial.
    if (tag == kBerNull || tag == kSnmpNoSuchObject || tag == kSnmpNoSuchInstance
        || tag == kSnmpEndOfMibView)
        return;
    copyText(static_cast<SnmpTextValue *>(context), value, valueLength, kSnmpMaxSerial);
}

SnmpReply snmpReadDeviceId(
    const char *msg, int length, char *out, int outSize, std::optional<int64_t> requestId)
{
    return readText(msg, length, out, outSize, outputDeviceIdValue, kSnmpMaxDeviceId, requestId);
}

SnmpReply snmpReadSerial(
    const char *msg, int length, char *out, int outSize, std::optional<int64_t> requestId)
{
    return readText(msg, length, out, outSize, outputDeviceSNValue, kSnmpMaxSerial, requestId);
}

bool snmpParseDeviceId(const char *msg, int length, char *out, int outSize)
{
    return snmpReadDeviceId(msg, length, out, outSize) == SnmpReply::Value;
}

bool snmpParseSerial(const char *msg, int length, char *out, int outSize)
{
    return snmpReadSerial(msg, length, out, outSize) == SnmpReply::Value;
}
