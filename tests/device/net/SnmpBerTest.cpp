// The requests we put on the wire, byte for byte, and the reader that must
// take a printer's GetResponse apart without ever trusting its lengths.
#include "net/SnmpBer.h"

#include "SnmpReplies.h"
#include "files/DeviceSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace snmptest;

namespace {

// Pins down the SNMP code byte by byte: what the request builders and BER writers produce, and
// what the parsers accept, refuse or cut. Replies come from literal bytes or from the snmptest
// builder, some are then damaged in one place, and a Message hands them to the parser in a block
// of exactly their size. Output buffers are filled beforehand, so a test can see whether a refused
// message changed them. Byte strings are compared through hex, which keeps failures readable.
std::string hex(const std::string &data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: where char is signed, a byte from 0x80 up would be negative and
    // the shift would index in front of the table.
    for (unsigned char c : data) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The message lies in a heap block of exactly its size, so that the address
// sanitizer sees any read past its end.
struct Message
{
    explicit Message(const std::string &text)
        : bytes(text.begin(), text.end())
    { }
    // An empty message becomes a null pointer with size 0, so the parsers are tried with that pair
    // too.
    const char *data() const { return bytes.empty() ? nullptr : bytes.data(); }
    int size() const { return int(bytes.size()); }
    std::vector<char> bytes;
};

} // namespace

TEST(SnmpRequest, GoldenBytesWithDefaultCommunity)
{
    // The expected bytes below spell out this community and its length 6, so another setting would
    // make all three comparisons meaningless.
    ASSERT_EQ(DeviceSettings::snmpCommunity(), "tamrex");
    char out[kSnmpMaxRequest];

    // The lengths nest: version 3, community 8 and PDU 2 + 35 bytes make 48, the outer 0x30; with
    // its own tag and length byte the message has 50.
    const std::string deviceId = bytes({ 0x30, 0x30, 0x02, 0x01, 0x01, 0x04, 0x06, 't', 'a', 'm',
        'r', 'e', 'x', 0xA0, 0x23, 0x02, 0x04, 0x66, 0x02, 0x52, 0x0B, 0x02, 0x01, 0x00, 0x02, 0x01,
        0x00, 0x30, 0x15, 0x30, 0x13, 0x06, 0x0F, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x95, 0x0B, 0x01,
        0x02, 0x01, 0x02, 0x01, 0x01, 0x03, 0x01, 0x05, 0x00 });
    ASSERT_EQ(deviceId.size(), 50u);
    int n = snmpBuildDeviceIdRequest(nullptr, out, int(sizeof out));
    // A failed build returns a negative number; it becomes an empty string here, so the comparison
    // fails cleanly instead of building a string of absurd length.
    EXPECT_EQ(hex(std::string(out, n > 0 ? n : 0)), hex(deviceId));

    // Unlike the device-id request, this one has version 0 and a request id of a single zero byte.
    // The byte 0x2B appears twice in the identifier: first for the leading 1.3, as 40 + 3, then
    // for the arc 43.
    const std::string serial = bytes(
        { 0x30, 0x29, 0x02, 0x01, 0x00, 0x04, 0x06, 't', 'a', 'm', 'r', 'e', 'x', 0xA0, 0x1C, 0x02,
            0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x11, 0x30, 0x0F, 0x06, 0x0B,
            0x2B, 0x06, 0x01, 0x02, 0x01, 0x2B, 0x05, 0x01, 0x01, 0x11, 0x01, 0x05, 0x00 });
    ASSERT_EQ(serial.size(), 43u);
    n = snmpBuildGetRequest(1, "1.3.6.1.2.1.43.5.1.1.17.1", nullptr, out);
    EXPECT_EQ(hex(std::string(out, n > 0 ? n : 0)), hex(serial));

    const std::string discovery = bytes({ 0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 't', 'a', 'm',
        'r', 'e', 'x', 0xA0, 0x19, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E,
        0x30, 0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00 });
    ASSERT_EQ(discovery.size(), 40u);
    n = snmpBuildDiscoveryRequest(nullptr, out, int(sizeof out));
    EXPECT_EQ(hex(std::string(out, n > 0 ? n : 0)), hex(discovery));
}

TEST(SnmpRequest, CommunityChangesOnlyItsLengths)
{
    char out[kSnmpMaxRequest];
    // Outer length 42 + community length.
    int n = snmpBuildDeviceIdRequest("secret9", out, int(sizeof out));
    // 42 + 7 is 49, or 0x31, and the outer tag and length byte bring the message to 51.
    ASSERT_EQ(n, 51);
    EXPECT_EQ(hex(std::string(out, 15)),
        hex(bytes({ 0x30, 0x31, 0x02, 0x01, 0x01, 0x04, 0x07, 's', 'e', 'c', 'r', 'e', 't', '9',
            0xA0 })));

    // From 128 on, lengths take the long form instead of wrapping around:
    // 42 + 200 + one more byte for the community's own length.
    const std::string longCommunity(200, 'c');
    n = snmpBuildDeviceIdRequest(longCommunity.c_str(), out, int(sizeof out));
    ASSERT_EQ(n, 3 + 243);
    EXPECT_EQ(
        hex(std::string(out, 8)), hex(bytes({ 0x30, 0x81, 0xF3, 0x02, 0x01, 0x01, 0x04, 0x81 })));
    // Three bytes of outer header, three of version, then the community's tag and 0x81 fill
    // offsets 0 to 7, so its length 200 is at offset 8.
    EXPECT_EQ(static_cast<unsigned char>(out[8]), 200);
    // The community fills offsets 9 to 208. The PDU behind it keeps its length 0x23, since the
    // community lies outside it.
    EXPECT_EQ(hex(std::string(out + 209, 2)), hex(bytes({ 0xA0, 0x23 })));

    EXPECT_EQ(snmpBuildDeviceIdRequest(std::string(256, 'c').c_str(), out, int(sizeof out)), -1);
    // The default request needs 50 bytes; with room for 49 it is refused and not cut.
    EXPECT_EQ(snmpBuildDeviceIdRequest(nullptr, out, 49), -1);
}

TEST(SnmpRequest, ManyBindingsUseLongLengthsUpToTheLimit)
{
    char out[kSnmpMaxRequest];
    // Each binding of sysObjectID.0 is 14 bytes; 20 of them pass 255.
    const int n = snmpBuildGetRequest(20, "1.3.6.1.2.1.1.2.0", nullptr, out);
    ASSERT_GT(n, 0);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x30);
    // The 20 bindings alone take 280 bytes, which needs two length bytes after 0x82.
    EXPECT_EQ(static_cast<unsigned char>(out[1]), 0x82);
    // The two length bytes, high one first, count everything after the four header bytes. With a
    // six-letter community that is 308, or 0x0134, and n is 312.
    EXPECT_EQ(
        ((static_cast<unsigned char>(out[2]) << 8) | static_cast<unsigned char>(out[3])) + 4, n);

    EXPECT_EQ(snmpBuildGetRequest(200, "1.3.6.1.2.1.1.2.0", nullptr, out), -1); // over 2048 bytes
    // A count of zero, a malformed identifier and a null one all give -1 here, even though
    // berEncodeOid itself answers malformed text with 0.
    EXPECT_EQ(snmpBuildGetRequest(0, "1.3.6.1.2.1.1.2.0", nullptr, out), -1);
    EXPECT_EQ(snmpBuildGetRequest(1, "1.3.x", nullptr, out), -1);
    EXPECT_EQ(snmpBuildGetRequest(1, nullptr, nullptr, out), -1);
}

TEST(BerOid, EncodesDottedText)
{
    struct Case
    {
        const char *text;
        // Text that is not a valid identifier gives 0; null pointers, tried after the table, give
        // -1. Among the refused texts, 3.1 fails because the first arc may be at most 2, and 1.40
        // because below a first arc of 0 or 1 the second must stay under 40.
        int expected; // byte count, 0 or -1
        std::string contents;
    };
    // The first two arcs share one number, 40 times the first plus the second: 1.3 gives 43, or
    // 0x2B, and 2.39 gives 119, or 0x77. Other arcs are written in groups of seven bits, with the
    // top bit set on all but the last byte: 2699 is 21 * 128 + 11, hence 0x95 0x0B, and the
    // largest arc takes five bytes.
    const Case cases[] = {
        { "1.3.6.1.4.1.2699", 7, bytes({ 0x2B, 0x06, 0x01, 0x04, 0x01, 0x95, 0x0B }) },
        { "1.3.6.1.2.1.1.2.0", 8, bytes({ 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00 }) },
        { "1.3.4294967295", 6, bytes({ 0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F }) },
        { "2.39.128", 3, bytes({ 0x77, 0x81, 0x00 }) },
        { "1.3.4294967296", 0, "" }, // arc over 32 bits
        { "", 0, "" },
        { "1", 0, "" },
        { "1..3", 0, "" },
        { "1.3.", 0, "" },
        { ".1.3", 0, "" },
        { "1.3.6a", 0, "" },
        { "1.3.-6", 0, "" },
        { "3.1", 0, "" },
        { "1.40", 0, "" },
    };
    for (const Case &c : cases) {
        char out[kBerMaxOidBytes];
        const int n = berEncodeOid(c.text, out);
        EXPECT_EQ(n, c.expected) << c.text;
        if (n > 0) {
            EXPECT_EQ(hex(std::string(out, n)), hex(c.contents)) << c.text;
        }
    }

    // The longest text allowed, made of the largest arcs, stays inside the room given.
    std::string longest = "1.3";
    // Each round adds a dot and ten digits, 11 characters, which encode to five bytes. The
    // condition checks the size after adding, so the text never passes the limit.
    while (longest.size() + 11 <= size_t(kBerMaxOidText))
        longest += ".4294967295";
    char out[kBerMaxOidBytes];
    EXPECT_GT(berEncodeOid(longest.c_str(), out), 0);
    EXPECT_EQ(berEncodeOid(std::string(kBerMaxOidText + 1, '1').c_str(), out), 0);
    EXPECT_EQ(berEncodeOid(nullptr, out), -1);
    EXPECT_EQ(berEncodeOid("1.3", nullptr), -1);
}

TEST(BerLength, ReadsShortAndLongFormsWithinTheBytesLeft)
{
    struct Case
    {
        const char *name;
        std::string input; // the length field, then the contents that exist
        int expected; // the length read, or -1 when refused
    };
    // A length is accepted only if that many bytes really follow. Values that do not fit an int
    // are refused as well: 0x80000001 would turn negative there.
    const Case cases[] = {
        { "short", bytes({ 0x05 }) + std::string(5, 'x'), 5 },
        { "zero", bytes({ 0x00 }), 0 },
        { "long 0x81 0xC8", bytes({ 0x81, 0xC8 }) + std::string(200, 'x'), 200 },
        { "long with leading zero", bytes({ 0x82, 0x00, 0x03 }) + "abc", 3 },
        { "short, one byte missing", bytes({ 0x05 }) + std::string(4, 'x'), -1 },
        { "long, one byte missing", bytes({ 0x81, 0xC8 }) + std::string(199, 'x'), -1 },
        { "indefinite form", bytes({ 0x80 }) + "xx", -1 },
        { "five length bytes", bytes({ 0x85, 0, 0, 0, 0, 1 }) + "x", -1 },
        { "four bytes, huge", bytes({ 0x84, 0xFF, 0xFF, 0xFF, 0xFF }) + "x", -1 },
        { "four bytes, over int", bytes({ 0x84, 0x80, 0x00, 0x00, 0x01 }) + "x", -1 },
        { "length bytes cut off", bytes({ 0x82, 0x01 }), -1 },
        { "nothing", "", -1 },
    };
    for (const Case &c : cases) {
        const Message m(c.input);
        // No row expects -7, so a reader that returns a pointer without storing the length is
        // noticed.
        int length = -7;
        const char *after = berReadLength(m.data(), m.data() + m.size(), &length);
        if (c.expected < 0) {
            EXPECT_EQ(after, nullptr) << c.name;
        } else {
            ASSERT_NE(after, nullptr) << c.name;
            EXPECT_EQ(length, c.expected) << c.name;
            // In the accepted rows the contents end with the input, so this proves that the
            // pointer returned is just behind the length field: for 0x81 0xC8 it is start + 2,
            // followed by 200 bytes.
            EXPECT_EQ(after + length, m.data() + m.size()) << c.name;
        }
    }
    int length = 0;
    const char p[1] = { 0 };
    EXPECT_EQ(berReadLength(p, p + 1, nullptr), nullptr);
    EXPECT_EQ(berReadLength(nullptr, p + 1, &length), nullptr);
}

// The writer beside the reader: the short form ends at 127, and each
// length written is read back whole.
TEST(BerLength, WritesTheFormTheReaderTakesBack)
{
    struct Case
    {
        int length;
        std::string expected; // the length field; empty when refused
    };
    // The rows sit on the edges of the forms: one byte up to 127, two up to 255, three up to
    // 0xFFFF. Longer or negative lengths yield 0 bytes.
    const Case cases[] = {
        { 0, bytes({ 0x00 }) },
        { 127, bytes({ 0x7F }) },
        { 128, bytes({ 0x81, 0x80 }) },
        { 255, bytes({ 0x81, 0xFF }) },
        { 256, bytes({ 0x82, 0x01, 0x00 }) },
        { 0xFFFF, bytes({ 0x82, 0xFF, 0xFF }) },
        { 0x10000, "" },
        { -1, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        // With a null buffer only the size of the field is returned, and it must equal what the
        // real write below produces.
        EXPECT_EQ(berWriteLength(c.length, nullptr), int(c.expected.size()));
        char field[8] = {};
        const int n = berWriteLength(c.length, field);
        ASSERT_EQ(hex(std::string(field, size_t(std::max(n, 0)))), hex(c.expected));
        if (n == 0)
            continue;
        // The contents are added because the reader refuses a length that runs past the end of the
        // data.
        const Message m(std::string(field, size_t(n)) + std::string(size_t(c.length), 'x'));
        int length = -7;
        EXPECT_NE(berReadLength(m.data(), m.data() + m.size(), &length), nullptr);
        EXPECT_EQ(length, c.length);
    }
}

TEST(SnmpReply, GoldenDeviceIdReply)
{
    // What a printer answers to the device-id request.
    const std::string golden = bytes({ 0x30, 0x36, 0x02, 0x01, 0x01, 0x04, 0x06, 't', 'a', 'm', 'r',
        'e', 'x', 0xA2, 0x29, 0x02, 0x04, 0x66, 0x02, 0x52, 0x0B, 0x02, 0x01, 0x00, 0x02, 0x01,
        0x00, 0x30, 0x1B, 0x30, 0x19, 0x06, 0x0F, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x95, 0x0B, 0x01,
        0x02, 0x01, 0x02, 0x01, 0x01, 0x03, 0x01, 0x04, 0x06, 'M', 'F', 'G', ':', 'Q', ';' });
    ASSERT_EQ(hex(deviceIdReply("MFG:Q;")), hex(golden)); // the test's own builder agrees

    const Message m(golden);
    int version = -1;
    char community[16] = {};
    // The error fields start at 1 because the reply holds 0 in both; the zeros found later must
    // have been written by the parser.
    char requestId = 0, errorStatus = 1, errorIndex = 1;
    struct Seen
    {
        std::string oid, value;
        int tag = -1, calls = 0;
    } seen;
    // The lambda captures nothing, so it can serve as a plain function pointer; what it records
    // goes through the context pointer to seen. The identifier and the value are copied by their
    // lengths, not up to a zero byte.
    const SnmpValueCallback record = [](const char *oid, int oidLength, int tag, const char *value,
                                         int valueLength, void *context) {
        auto *s = static_cast<Seen *>(context);
        s->oid.assign(oid, oidLength);
        s->value.assign(value, valueLength);
        s->tag = tag;
        ++s->calls;
    };
    ASSERT_TRUE(snmpParseResponse(m.data(), m.size(), &version, community, int(sizeof community),
        &requestId, &errorStatus, &errorIndex, record, &seen));
    EXPECT_EQ(version, 1);
    EXPECT_STREQ(community, "tamrex");
    // Only the first byte of the four-byte id 66 02 52 0B is handed out here.
    EXPECT_EQ(requestId, 0x66);
    EXPECT_EQ(errorStatus, 0);
    EXPECT_EQ(errorIndex, 0);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.oid, deviceIdOid);
    EXPECT_EQ(seen.tag, 0x04);
    EXPECT_EQ(seen.value, "MFG:Q;");

    char id[64];
    ASSERT_TRUE(snmpParseDeviceId(m.data(), m.size(), id, int(sizeof id)));
    EXPECT_STREQ(id, "MFG:Q;");

    // A community longer than the caller's buffer refuses the reply.
    char small[6];
    EXPECT_FALSE(snmpParseResponse(m.data(), m.size(), nullptr, small, int(sizeof small), nullptr,
        nullptr, nullptr, nullptr, nullptr));
}

TEST(SnmpReply, ParserTable)
{
    // 148 bytes of device id make the outer length exactly 200 (0x81 0xC8).
    const std::string id200(148, 'D');
    const std::string good = deviceIdReply("MFG:Q;CMD:PJL;STS:AAAA;");

    auto shortOuter = good;
    // Offset 1 is the outer length, still in one byte because this message is shorter than 128.
    shortOuter[1] = char(shortOuter[1] - 1);
    auto longOuter = good;
    longOuter[1] = char(longOuter[1] + 1);
    auto shortPdu = good;
    // Offset 14 is the PDU's length, behind 2 bytes of outer header, 3 of version, 8 of community
    // and the PDU tag. The outer length stays right, so one byte is left over inside the message.
    shortPdu[14] = char(shortPdu[14] - 1);
    // The value's length claims more than the binding holds.
    auto valueOverrun = good;
    // The value is 23 characters long, so its length byte is the 24th from the end.
    valueOverrun[valueOverrun.size() - 24] = char(0x7F);
    // A long-form length of five bytes in the community.
    const std::string fiveByteLength
        = tlv(0x30, bytes({ 0x02, 0x01, 0x01, 0x04, 0x85, 0, 0, 0, 0, 6 }) + "tamrex");
    // A four-byte length near 2^32 in the value.
    Reply huge;
    huge.value = "x";
    std::string hugeValue = huge.build();
    hugeValue.replace(hugeValue.size() - 2, 1, bytes({ 0x84, 0xFF, 0xFF, 0xFF, 0xF0 }));
    // One length byte became five, so every enclosing length grows by 4: the message at 1, the PDU
    // at 14, the binding list at 28 and the binding at 30. That leaves the value's own length as
    // the only wrong one.
    hugeValue[1] = char(hugeValue[1] + 4);
    hugeValue[14] = char(hugeValue[14] + 4);
    hugeValue[28] = char(hugeValue[28] + 4);
    hugeValue[30] = char(hugeValue[30] + 4);

    Reply request;
    // Everything but the PDU tag is that of a valid reply, so the tag alone must cause the
    // refusal.
    request.pduTag = 0xA0;
    request.value = "MFG:Q;";
    Reply noSuchInstance;
    noSuchInstance.valueTag = 0x81;
    Reply nullValue;
    nullValue.valueTag = 0x05;
    Reply withError;
    // The parser goes by the value and not by the error status: this reply is accepted.
    withError.errorStatus = 5;
    withError.value = "MFG:E;";
    Reply twoBindings;
    twoBindings.bindings = 2;
    twoBindings.value = "MFG:2;";
    Reply noBindings;
    noBindings.bindings = 0;

    struct Case
    {
        const char *name;
        std::string message;
        bool accepted;
        std::string deviceId; // when accepted
    };
    const Case cases[] = {
        { "plain reply", good, true, "MFG:Q;CMD:PJL;STS:AAAA;" },
        { "long-form outer length 0x81 0xC8", deviceIdReply(id200), true, id200 },
        { "outer length one byte short", shortOuter, false, "" },
        { "outer length one byte long", longOuter, false, "" },
        { "PDU length one byte short", shortPdu, false, "" },
        { "trailing byte after the message", good + "x", false, "" },
        { "value length past its binding", valueOverrun, false, "" },
        { "five-byte length field", fiveByteLength, false, "" },
        { "four-byte length near 2^32", hugeValue, false, "" },
        { "a GetRequest, not a reply", request.build(), false, "" },
        { "noSuchInstance", noSuchInstance.build(), false, "" },
        { "NULL value", nullValue.build(), false, "" },
        { "non-zero error-status with a value", withError.build(), true, "MFG:E;" },
        { "two bindings", twoBindings.build(), true, "MFG:2;" },
        { "no bindings", noBindings.build(), false, "" },
        { "empty datagram", "", false, "" },
    };
    // These two checks make sure that the second row really has the long-form outer length. They
    // go by index, so the row must keep its place in the table.
    ASSERT_EQ(static_cast<unsigned char>(cases[1].message[1]), 0x81);
    ASSERT_EQ(static_cast<unsigned char>(cases[1].message[2]), 0xC8);

    for (const Case &c : cases) {
        const Message m(c.message);
        // `out` holds the previous printer's id; a refused reply must not leave
        // it looking like this printer's answer, nor change it.
        char out[256] = "MFG:Previous;";
        EXPECT_EQ(snmpParseDeviceId(m.data(), m.size(), out, int(sizeof out)), c.accepted)
            << c.name;
        EXPECT_STREQ(out, c.accepted ? c.deviceId.c_str() : "MFG:Previous;") << c.name;
    }

    // A message cut short anywhere is refused.
    for (size_t n = 0; n < good.size(); ++n) {
        const Message m(good.substr(0, n));
        char out[64];
        EXPECT_FALSE(snmpParseDeviceId(m.data(), m.size(), out, int(sizeof out))) << "cut at " << n;
    }
}

TEST(SnmpReply, DeviceIdIsCutToTheCallersBuffer)
{
    const std::string id(3000, 'S');
    const Message m(deviceIdReply(id));
    std::vector<char> big(4096, 'z');
    ASSERT_TRUE(snmpParseDeviceId(m.data(), m.size(), big.data(), int(big.size())));
    // The buffer has room for all 3000 characters, so here it is the parser's own limit that cuts.
    EXPECT_EQ(strlen(big.data()), size_t(kSnmpMaxDeviceId));

    std::vector<char> small(10, 'z');
    ASSERT_TRUE(snmpParseDeviceId(m.data(), m.size(), small.data(), int(small.size())));
    // Ten bytes hold nine characters and the terminator. The buffer was full of z, so the
    // terminator must come from the parser.
    EXPECT_EQ(std::string(small.data()), std::string(9, 'S'));
    // With size 0 there is no room even for the terminator, so the call fails instead of cutting.
    EXPECT_FALSE(snmpParseDeviceId(m.data(), m.size(), small.data(), 0));
}

// A query takes only the reply to the request it sent; the plain parsers
// take any request id.
TEST(SnmpReply, RequestIdOfTheQuery)
{
    struct Case
    {
        const char *what;
        std::string id;
        int64_t expected;
        bool ours;
    } cases[] = {
        { "the device-id request's id", bytes({ 0x66, 0x02, 0x52, 0x0B }), kSnmpDeviceIdRequestId,
            true },
        { "one more", bytes({ 0x66, 0x02, 0x52, 0x0C }), kSnmpDeviceIdRequestId, false },
        { "padded with a zero byte", bytes({ 0x00, 0x66, 0x02, 0x52, 0x0B }),
            kSnmpDeviceIdRequestId, true },
        { "nine bytes, the same value", bytes({ 0, 0, 0, 0, 0, 0x66, 0x02, 0x52, 0x0B }),
            kSnmpDeviceIdRequestId, true },
        { "negative", bytes({ 0xE6, 0x02, 0x52, 0x0B }), kSnmpDeviceIdRequestId, false },
        { "zero for the serial request", bytes({ 0x00 }), kSnmpPlainRequestId, true },
        { "the device-id id at the serial request", bytes({ 0x66, 0x02, 0x52, 0x0B }),
            kSnmpPlainRequestId, false },
        { "minus one", bytes({ 0xFF }), -1, true },
        { "minus one, sign-extended", bytes({ 0xFF, 0xFF }), -1, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Reply r;
        r.requestId = c.id;
        r.value = "MFG:Q;";
        const Message m(r.build());
        char out[64] = "before";
        // A reply with a foreign id counts as no response at all, and the buffer keeps its old
        // text.
        EXPECT_EQ(snmpReadDeviceId(m.data(), m.size(), out, int(sizeof out), c.expected),
            c.ours ? SnmpReply::Value : SnmpReply::NotAResponse);
        EXPECT_STREQ(out, c.ours ? "MFG:Q;" : "before");
        EXPECT_TRUE(snmpParseDeviceId(m.data(), m.size(), out, int(sizeof out)));
    }
}

TEST(SnmpReply, SerialNumber)
{
    struct Case
    {
        const char *name;
        std::string message;
        int outSize;
        bool accepted;
        std::string serial;
    };
    // An empty string is a valid serial, while a NULL or a noSuchObject tag with no contents is
    // not. In the second row the buffer has room for 127 characters, so the cut to 64 is the
    // parser's own limit.
    const Case cases[] = {
        { "20 characters in 65 bytes", serialReply("QNZ0123456789ABCDEFG"), 65, true,
            "QNZ0123456789ABCDEFG" },
        { "longer than 64 is cut to 64", serialReply(std::string(80, '7')), 128, true,
            std::string(64, '7') },
        { "cut to a small buffer", serialReply("QNZ0123456789"), 5, true, "QNZ0" },
        { "NULL echoed by an SNMPv1 error reply", serialReply("", 0x05), 65, false, "" },
        { "noSuchObject", serialReply("", 0x80), 65, false, "" },
        { "empty serial", serialReply(""), 65, true, "" },
    };
    for (const Case &c : cases) {
        const Message m(c.message);
        const std::string before(static_cast<size_t>(c.outSize) - 1, 'z');
        // Copies the z characters together with their terminator, so the buffer is exactly full
        // and can still be read as a string after a refusal.
        std::vector<char> out(before.c_str(), before.c_str() + c.outSize);
        EXPECT_EQ(snmpParseSerial(m.data(), m.size(), out.data(), c.outSize), c.accepted) << c.name;
        EXPECT_EQ(std::string(out.data()), c.accepted ? c.serial : before) << c.name;
    }
}

TEST(SnmpReply, ValueMatchesAnIdentifierOnlyInFull)
{
    char id[kBerMaxOidBytes];
    const int idLength = berEncodeOid("1.3.6.1.4.1.2021.1.2.1.1.52.2", id);
    ASSERT_GT(idLength, 0);
    // Built with its length, because encoded identifiers may contain zero bytes.
    const std::string identifier(id, idLength);

    const Message exact(sysObjectIdReply(identifier));
    EXPECT_TRUE(snmpMatchValue(exact.data(), exact.size(), id, idLength));
    // A null identifier of length 0 asks nothing of the value, so the same reply matches.
    EXPECT_TRUE(snmpMatchValue(exact.data(), exact.size(), nullptr, 0));

    // The printer's value is a prefix of a longer identifier ...
    char longer[kBerMaxOidBytes];
    const int longerLength = berEncodeOid("1.3.6.1.4.1.2021.1.2.1.1.52.22", longer);
    // Both identifiers encode to 13 bytes and differ only in the last one, 0x02 against 0x16, so
    // the comparison has to reach the final byte.
    EXPECT_FALSE(snmpMatchValue(exact.data(), exact.size(), longer, longerLength));
    // ... or an identifier is a prefix of the printer's value.
    const Message extended(sysObjectIdReply(identifier + "\x05"));
    // The value here has 14 bytes and begins with all 13 of the identifier; comparing only the
    // identifier's length would accept it.
    EXPECT_FALSE(snmpMatchValue(extended.data(), extended.size(), id, idLength));
    // An empty value matches nothing but the empty identifier.
    const Message empty(sysObjectIdReply(""));
    EXPECT_FALSE(snmpMatchValue(empty.data(), empty.size(), id, idLength));

    // snmpParseValue also takes PDU tag 0xA3 and refuses a value over its room.
    Reply set;
    set.pduTag = 0xA3;
    set.valueTag = 0x06;
    set.value = identifier;
    const Message setMessage(set.build());
    char value[kBerMaxOidBytes];
    int valueLength = -1;
    ASSERT_TRUE(snmpParseValue(
        setMessage.data(), setMessage.size(), value, int(sizeof value), &valueLength));
    EXPECT_EQ(std::string(value, valueLength), identifier);
    // The room is one byte short. The value is refused and not cut, unlike a device id or a serial
    // number, because a shortened identifier would be a different one.
    EXPECT_FALSE(
        snmpParseValue(setMessage.data(), setMessage.size(), value, idLength - 1, &valueLength));
}
