#pragma once

// Builds SNMP replies for the tests, independently of the client's own
// encoder, so that a fault in one cannot hide a fault in the other.

#include <string>

namespace snmptest {

inline std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out += char(b);
    return out;
}

// A TLV with the shortest length form.
inline std::string tlv(int tag, const std::string &contents)
{
    std::string out(1, char(tag));
    const size_t n = contents.size();
    if (n < 0x80) {
        out += char(n);
    } else if (n <= 0xFF) {
        out += char(0x81);
        out += char(n);
    } else {
        out += char(0x82);
        out += char(n >> 8);
        out += char(n & 0xFF);
    }
    return out + contents;
}

// ppmPrinterIEEE1284DeviceId of port 1, sysObjectID.0, prtGeneralSerialNumber.1.
inline const std::string deviceIdOid = bytes(
    { 0x2B, 0x06, 0x01, 0x04, 0x01, 0x95, 0x0B, 0x01, 0x02, 0x01, 0x02, 0x01, 0x01, 0x03, 0x01 });
inline const std::string sysObjectIdOid = bytes({ 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00 });
inline const std::string serialOid
    = bytes({ 0x2B, 0x06, 0x01, 0x02, 0x01, 0x2B, 0x05, 0x01, 0x01, 0x11, 0x01 });

struct Reply
{
    int version = 1;
    std::string community = "tamrex";
    int pduTag = 0xA2;
    // A literal, not bytes({...}): GCC 12 for aarch64 warns that the list's
    // backing array of a member initialiser may be used uninitialised.
    std::string requestId = std::string("\x66\x02\x52\x0B", 4);
    int errorStatus = 0;
    std::string oid = deviceIdOid;
    int valueTag = 0x04;
    std::string value;
    int bindings = 1;

    std::string build() const
    {
        std::string list;
        for (int i = 0; i < bindings; ++i)
            list += tlv(0x30, tlv(0x06, oid) + tlv(valueTag, value));
        const std::string pdu = tlv(0x02, requestId) + tlv(0x02, std::string(1, char(errorStatus)))
            + tlv(0x02, std::string(1, '\0')) + tlv(0x30, list);
        return tlv(0x30,
            tlv(0x02, std::string(1, char(version))) + tlv(0x04, community) + tlv(pduTag, pdu));
    }
};

inline std::string deviceIdReply(const std::string &deviceId)
{
    Reply r;
    r.value = deviceId;
    return r.build();
}

inline std::string serialReply(const std::string &serial, int valueTag = 0x04)
{
    Reply r;
    r.version = 0;
    r.requestId = std::string(1, '\0');
    r.oid = serialOid;
    r.valueTag = valueTag;
    r.value = serial;
    return r.build();
}

inline std::string sysObjectIdReply(const std::string &oidContents)
{
    Reply r;
    r.version = 0;
    r.requestId = std::string(1, '\0');
    r.oid = sysObjectIdOid;
    r.valueTag = 0x06;
    r.value = oidContents;
    return r.build();
}

} // namespace snmptest
