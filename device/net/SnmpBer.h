#pragma once

#include <cstdint>
#include <optional>

// The little BER that our SNMP client speaks: an encoder for the three
// GetRequests we send and a reader that accepts exactly the shape of a
// GetResponse. No SNMP library is used; every length that comes from the
// network is checked against the bytes that are really there.

// Longest community we put into a request or copy out of a reply.
constexpr int kSnmpMaxCommunity = 255;
// Longest request we build.
constexpr int kSnmpMaxRequest = 2048;
// Room `berEncodeOid` needs: a dotted text of at most 127 characters never
// encodes to more bytes than it has characters.
constexpr int kBerMaxOidText = 127;
constexpr int kBerMaxOidBytes = 128;
// Longest device id text a reply may hand over (a terminator follows).
constexpr int kSnmpMaxDeviceId = 2048;
// Longest serial number text a reply may hand over (a terminator follows).
constexpr int kSnmpMaxSerial = 64;
// Room for any UDP datagram: a reply is always received whole, however long
// the device id in it.
constexpr int kSnmpMaxDatagram = 65536;

// The request ids of our requests: the device-id request carries
// 0x6602520B, the serial and discovery requests 0. A query takes only a
// reply with the id of the request it sent.
constexpr int64_t kSnmpDeviceIdRequestId = 0x6602520B;
constexpr int64_t kSnmpPlainRequestId = 0;

// BER value tags we look at.
enum : unsigned char {
    kBerInteger = 0x02,
    kBerOctetString = 0x04,
    kBerNull = 0x05,
    kBerOid = 0x06,
    kBerSequence = 0x30,
    kSnmpGetRequest = 0xA0,
    kSnmpGetResponse = 0xA2,
    kSnmpSetRequest = 0xA3,
    kSnmpNoSuchObject = 0x80,
    kSnmpNoSuchInstance = 0x81,
    kSnmpEndOfMibView = 0x82,
};

// Reads the length at `p` (short form, or 0x80 + n followed by n bytes, most
// significant first) and returns the position after it. Null for null
// arguments, for nothing left before `end`, for the indefinite form 0x80, for
// more than 4 length bytes, and for a length that runs past `end`.
const char *berReadLength(const char *p, const char *end, int *length);

// Writes `length` in the short form below 128 and in the long form above
// (0x81 n or 0x82 hi lo) into `out` when it is not null; returns the number
// of bytes it takes, or 0 for a negative length or one over 65535.
int berWriteLength(int length, char *out);

// The contents of the OID `dottedOid` (e.g. "1.3.6.1.4.1.2699" gives
// 2B 06 01 04 01 95 0B) written into `out`, which holds kBerMaxOidBytes.
// Returns the number of bytes; 0 when the text is not an OID we can encode
// (another character than digits and dots, an empty arc, fewer than two arcs,
// a first arc over 2 or a second over 39, an arc over 32 bits, more than
// kBerMaxOidText characters); -1 for null arguments.
int berEncodeOid(const char *dottedOid, char *out);

// An SNMPv1 GetRequest (request-id 0) for `bindings` bindings of the OID
// `dottedOid` to NULL, with `community` (the configured one when null), into
// `out`, which holds kSnmpMaxRequest bytes. Returns its length; -1 for null
// arguments, fewer than one binding, an OID that does not encode, a community
// over kSnmpMaxCommunity bytes or a message over kSnmpMaxRequest bytes.
int snmpBuildGetRequest(int bindings, const char *dottedOid, const char *community, char *out);

// The device-id request (SNMPv2c, ppmPrinterIEEE1284DeviceId of port 1,
// request-id 0x6602520B); 50 bytes with the community "tamrex".
// Returns its length or -1 (null `out`, too small, community too long).
int snmpBuildDeviceIdRequest(const char *community, char *out, int outSize);

// The discovery request (SNMPv1, sysObjectID.0); 40 bytes with the community
// "tamrex". Returns its length or -1.
int snmpBuildDiscoveryRequest(const char *community, char *out, int outSize);

// Called once per variable binding of a reply with the binding's OID
// contents, its value's tag and contents, and the caller's `context`.
using SnmpValueCallback = void (*)(
    const char *oid, int oidLength, int tag, const char *value, int valueLength, void *context);

// Walks a GetResponse. Each non-null out argument receives the first content
// byte of its field; the community is copied whole with a terminator into
// `community` of `communitySize` bytes (a longer one refuses the reply). The
// request id and the error fields are not compared with anything: a reply to
// any request is accepted. `callback` (may be null) sees every binding.
// False when the message is not exactly one GetResponse.
bool snmpParseResponse(const char *msg, int length, int *version, char *community,
    int communitySize, char *requestId, char *errorStatus, char *errorIndex,
    SnmpValueCallback callback, void *context);

// The same walk, also accepting PDU tag 0xA3, without callbacks: copies the
// contents of the last binding's value (any tag) into `value` of `valueSize`
// bytes and its length into `valueLength`. False for a malformed message, a
// reply without bindings or a value longer than `valueSize`.
bool snmpParseValue(const char *msg, int length, char *value, int valueSize, int *valueLength);

// snmpParseValue succeeded and, unless `expected` is null, the value is
// exactly the `expectedLength` bytes of `expected` (same length, same bytes;
// a value that is only a prefix of `expected` does not match).
bool snmpMatchValue(const char *msg, int length, const char *expected, int expectedLength);

// Where a value callback puts its text: `text` of `size` bytes, and whether a
// value was taken.
struct SnmpTextValue
{
    char *text = nullptr;
    int size = 0;
    bool accepted = false;
};

// Value callbacks; `context` is an SnmpTextValue. The device id is taken only
// from an OCTET STRING, at most kSnmpMaxDeviceId characters. The serial is
// taken from any value that carries one, at most kSnmpMaxSerial characters;
// NULL and the "no such object / instance / end of view" answers carry none.
void outputDeviceIdValue(
    const char *oid, int oidLength, int tag, const char *value, int valueLength, void *context);
void outputDeviceSNValue(
    const char *oid, int oidLength, int tag, const char *value, int valueLength, void *context);

// The device id of a GetResponse into `out` (at most outSize - 1 characters
// and a terminator). False, with `out` untouched, when the message is not a
// GetResponse or carries no device id (for example noSuchInstance).
bool snmpParseDeviceId(const char *msg, int length, char *out, int outSize);

// The serial number of a GetResponse with its terminator into `out` (at most
// outSize bytes). False, with `out` untouched, when the message is not a
// GetResponse or carries no serial.
bool snmpParseSerial(const char *msg, int length, char *out, int outSize);

// What a datagram turned out to be, for the queries that must tell a
// printer's refusal from noise.
enum class SnmpReply {
    NotAResponse, // not a GetResponse at all, or one to another request: keep listening
    NoValue, // a GetResponse whose value was refused
    Value, // a GetResponse with the value
};
// As snmpParseDeviceId / snmpParseSerial; with `requestId` given, a reply
// whose request-id has another value counts as NotAResponse.
SnmpReply snmpReadDeviceId(const char *msg, int length, char *out, int outSize,
    std::optional<int64_t> requestId = std::nullopt);
SnmpReply snmpReadSerial(const char *msg, int length, char *out, int outSize,
    std::optional<int64_t> requestId = std::nullopt);
