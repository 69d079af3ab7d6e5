// The simulated printer's SNMP agent over real UDP on port 161, asked the
// three questions the panel and the service ask a network printer.
#include "LoopbackClient.h"

#include "printer-sim/SimPrinter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Sends hand-built SNMP requests to a simulated printer and takes its replies apart with a BER
// reader that shares no code with the agent. getRequest() builds a message from the inside out
// with tlv() and join(); decode() goes the other way, level by level with walk(), and fills a
// Response. The SnmpAgent fixture starts a new printer for each test, so status, faults and
// community do not carry over. One test calls the agent's handle() directly, without a socket, to
// try damaged input in bulk.
const char printerAddress[] = "127.0.0.5";

// The discovery request: SNMPv1 GetRequest of sysObjectID.0.
const Bytes discoveryRequest = { 0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 't', 'a', 'm', 'r', 'e',
    'x', 0xA0, 0x19, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
    0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00 };

// The contents of the identifier without tag and length: tlv() adds those for a request, and a
// decoded binding is compared with the bare bytes.
const Bytes serialOid = { 0x2B, 0x06, 0x01, 0x02, 0x01, 0x2B, 0x05, 0x01, 0x01, 0x11, 0x01 };
const Bytes deviceIdOid
    = { 0x2B, 0x06, 0x01, 0x04, 0x01, 0x95, 0x0B, 0x01, 0x02, 0x01, 0x02, 0x01, 0x01, 0x03, 0x01 };

Bytes tlv(uint8_t tag, const Bytes &contents)
{
    Bytes out(2 + contents.size());
    out[0] = tag;
    // From 128 on, the high bit would mark a long-form length and a reader would take the byte for
    // a count of length bytes. The 11 bytes of serialOid give 06 0B and then the contents, 13
    // bytes in all.
    out[1] = uint8_t(contents.size()); // requests here stay below 128 bytes
    std::copy(contents.begin(), contents.end(), out.begin() + 2);
    return out;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A GetRequest the way the panel's small encoder builds one (request-id 0).
Bytes getRequest(uint8_t version, const std::string &community, const std::vector<Bytes> &oids)
{
    // For one serialOid: the identifier takes 13 bytes, with the NULL value 15, as a binding 17
    // and as a list 19. The PDU then holds 9 + 19 = 28 bytes, and the message 3 + 8 + 30 = 41 with
    // a six-letter community.
    Bytes bindings;
    for (const Bytes &oid : oids)
        bindings = join({ bindings, tlv(0x30, join({ tlv(0x06, oid), { 0x05, 0x00 } })) });
    const Bytes pdu = tlv(0xA0,
        join({ { 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00 }, tlv(0x30, bindings) }));
    return tlv(0x30,
        join({ { 0x02, 0x01, version }, tlv(0x04, Bytes(community.begin(), community.end())),
            pdu }));
}

// A tiny BER walker of our own, so the agent's encoder is not checked by
// its own reader.
struct Element
{
    uint8_t tag = 0;
    Bytes contents;
    bool longLength = false;
};

// Splits data into the elements of one level; a caller walks the contents again to go deeper.
// Empty data gives true and no elements. On false, out may already hold the elements before the
// bad one.
bool walk(const Bytes &data, std::vector<Element> &out)
{
    std::size_t i = 0;
    while (i < data.size()) {
        if (data.size() - i < 2)
            return false;
        Element element;
        element.tag = data[i++];
        std::size_t length = data[i++];
        if (length & 0x80) {
            // The low seven bits count the length bytes that follow, highest first: 81 C8 is 200
            // and 82 01 2C is 300. A count of 0, the indefinite form, is refused, and so is one
            // above 2, since two bytes reach 65535, more than a UDP datagram carries.
            const std::size_t digits = length & 0x7f;
            element.longLength = true;
            if (digits < 1 || digits > 2 || data.size() - i < digits)
                return false;
            length = 0;
            for (std::size_t d = 0; d < digits; ++d)
                length = length << 8 | data[i++];
        }
        if (data.size() - i < length)
            return false;
        element.contents.assign(data.begin() + i, data.begin() + i + length);
        i += length;
        out.push_back(element);
    }
    return true;
}

struct Response
{
    Element message, version, community, pdu, requestId, errorStatus, errorIndex, list;
    std::vector<Element> bindings; // each binding's OID and value, in pairs
};

::testing::AssertionResult decode(const Bytes &reply, Response &r)
{
    // Fills r on the way down, so after a failure r is partly filled. Bindings are appended, so
    // each call needs a fresh Response.
    std::vector<Element> top, fields, pduFields, list;
    // Trailing bytes would show up as a second element or as a bad one, so a reply must be one
    // SEQUENCE to its last byte.
    if (!walk(reply, top) || top.size() != 1 || top[0].tag != 0x30)
        return ::testing::AssertionFailure() << "no single SEQUENCE";
    r.message = top[0];
    if (!walk(r.message.contents, fields) || fields.size() != 3)
        return ::testing::AssertionFailure() << "message is not version, community, PDU";
    r.version = fields[0];
    r.community = fields[1];
    r.pdu = fields[2];
    if (!walk(r.pdu.contents, pduFields) || pduFields.size() != 4)
        return ::testing::AssertionFailure() << "PDU is not id, status, index, bindings";
    r.requestId = pduFields[0];
    r.errorStatus = pduFields[1];
    r.errorIndex = pduFields[2];
    r.list = pduFields[3];
    if (!walk(r.list.contents, list))
        return ::testing::AssertionFailure() << "bad binding list";
    for (const Element &binding : list) {
        std::vector<Element> parts;
        if (binding.tag != 0x30 || !walk(binding.contents, parts) || parts.size() != 2
            || parts[0].tag != 0x06)
            return ::testing::AssertionFailure() << "bad binding";
        // Two entries per binding: binding n, counted from 0, has its identifier at 2n and its
        // value at 2n + 1.
        r.bindings.insert(r.bindings.end(), parts.begin(), parts.end());
    }
    return ::testing::AssertionSuccess();
}

Bytes base64Decode(const std::string &text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes out;
    uint32_t bits = 0;
    int count = 0;
    // The decoder stops at the first character outside the alphabet, such as the semicolon that
    // ends the STS field. The 108-byte block makes 36 full groups, 144 characters, so it has no
    // padding.
    for (char c : text) {
        const auto value = alphabet.find(c);
        if (value == std::string::npos)
            break;
        // Four characters give 24 bits. Older bits move out of the top of the 32-bit value, and
        // the casts below take the lowest three bytes.
        bits = bits << 6 | uint32_t(value);
        if (++count % 4 == 0)
            out.insert(out.end(), { uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits) });
    }
    return out;
}

std::string text(const Bytes &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class SnmpAgent : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(printer.start()); }

    std::optional<Bytes> ask(const Bytes &request, int waitMs = 1000)
    {
        return udpExchange(printerAddress, 161, request, waitMs);
    }

    // The agent's thread journals a datagram when it reads it, which on a
    // loaded machine can be after a test stopped waiting for a reply.
    std::vector<sim::JournalEntry> journaled(std::size_t atLeast)
    {
        // At the deadline it returns what there is, so a missing entry shows up in the caller's
        // size check instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<sim::JournalEntry> entries = printer.journal().entries();
        while (entries.size() < atLeast && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            entries = printer.journal().entries();
        }
        return entries;
    }

    sim::SimPrinter printer { printerAddress };
};

TEST_F(SnmpAgent, DeviceIdCarriesTheStatusBlockWithLongFormLengths)
{
    // The seven values differ from one another, so one that lands at another's offset in the block
    // is noticed; 254 and 129 also need a byte taken as unsigned.
    printer.status().setTonerK(37);
    printer.status().setTray(254);
    printer.status().setPrinterStatus(129);
    printer.status().setError(3, 17);
    printer.status().setLowTonerAlert(1);
    printer.status().setByte(105, 9);

    const auto reply = ask(deviceIdRequest);
    ASSERT_TRUE(reply);
    Response r;
    ASSERT_TRUE(decode(*reply, r));
    EXPECT_EQ(r.version.contents, Bytes { 0x01 });
    EXPECT_EQ(text(r.community.contents), "tamrex");
    EXPECT_EQ(r.pdu.tag, 0xA2);
    EXPECT_EQ(r.requestId.contents, (Bytes { 0x66, 0x02, 0x52, 0x0B }));
    EXPECT_EQ(r.errorStatus.contents, Bytes { 0x00 });
    ASSERT_EQ(r.bindings.size(), 2u);
    EXPECT_EQ(r.bindings[0].contents, deviceIdOid);
    ASSERT_EQ(r.bindings[1].tag, 0x04);

    // Everything that holds the device id is longer than 127 bytes.
    EXPECT_TRUE(r.message.longLength);
    EXPECT_TRUE(r.pdu.longLength);
    EXPECT_TRUE(r.list.longLength);
    EXPECT_TRUE(r.bindings[1].longLength);

    const std::string id = text(r.bindings[1].contents);
    EXPECT_EQ(id, printer.status().deviceId());
    EXPECT_EQ(id.rfind("MFG:NORVEL;", 0), 0u) << id;
    EXPECT_NE(id.find(";MDL:Tessiro M3;"), std::string::npos) << id;
    const auto sts = id.find("STS:");
    ASSERT_NE(sts, std::string::npos);
    const Bytes block = base64Decode(id.substr(sts + 4));
    ASSERT_EQ(block.size(), 108u);
    EXPECT_EQ(block[0], 37);
    EXPECT_EQ(block[6], 254);
    EXPECT_EQ(block[9], 129);
    EXPECT_EQ(block[74], 3);
    EXPECT_EQ(block[75], 17);
    EXPECT_EQ(block[104], 1);
    EXPECT_EQ(block[105], 9);
    EXPECT_EQ(id.back(), ';');
}

TEST_F(SnmpAgent, SerialAndDiscoveryAnswerInSnmpV1)
{
    printer.status().setSerial("QZ-TEST-0042");
    const auto serial = ask(getRequest(0, "tamrex", { serialOid }));
    ASSERT_TRUE(serial);
    Response r;
    ASSERT_TRUE(decode(*serial, r));
    EXPECT_EQ(r.version.contents, Bytes { 0x00 });
    EXPECT_EQ(r.pdu.tag, 0xA2);
    ASSERT_EQ(r.bindings.size(), 2u);
    EXPECT_EQ(r.bindings[0].contents, serialOid);
    EXPECT_EQ(r.bindings[1].tag, 0x04);
    EXPECT_EQ(text(r.bindings[1].contents), "QZ-TEST-0042");

    // sysObjectID.0 is the family's Tessiro M3 identifier 1.3.6.1.4.1.2021.1.2.1.1.52.2.
    const auto discovery = ask(discoveryRequest);
    ASSERT_TRUE(discovery);
    Response d;
    ASSERT_TRUE(decode(*discovery, d));
    ASSERT_EQ(d.bindings.size(), 2u);
    EXPECT_EQ(d.bindings[1].tag, 0x06);
    // Base-128 digits, with the high bit set on all but the last: 2021 = 15 * 128 + 101 becomes 8F
    // 65. The first two arcs share one byte, 1 * 40 + 3 = 0x2B.
    EXPECT_EQ(d.bindings[1].contents,
        (Bytes { 0x2B, 0x06, 0x01, 0x04, 0x01, 0x8F, 0x65, 0x01, 0x02, 0x01, 0x01, 0x34, 0x02 }));
}

TEST_F(SnmpAgent, UnknownObjects)
{
    // Differs from serialOid in the last arc alone: the object is known and the instance is not,
    // while for sysName the object itself is missing. The two cases have different exception tags
    // in SNMPv2c.
    const Bytes otherSerialInstance
        = { 0x2B, 0x06, 0x01, 0x02, 0x01, 0x2B, 0x05, 0x01, 0x01, 0x11, 0x02 };
    const Bytes sysName = { 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00 };

    // SNMPv2c: an exception value per binding, the known one still answered.
    const auto v2 = ask(getRequest(1, "tamrex", { otherSerialInstance, sysName, serialOid }));
    ASSERT_TRUE(v2);
    Response r;
    ASSERT_TRUE(decode(*v2, r));
    EXPECT_EQ(r.errorStatus.contents, Bytes { 0x00 });
    ASSERT_EQ(r.bindings.size(), 6u);
    EXPECT_EQ(r.bindings[1].tag, 0x81); // noSuchInstance
    EXPECT_EQ(r.bindings[3].tag, 0x80); // noSuchObject
    EXPECT_EQ(r.bindings[5].tag, 0x04);

    // SNMPv1: noSuchName naming the first unknown binding, bindings echoed.
    const auto v1 = ask(getRequest(0, "tamrex", { serialOid, sysName }));
    ASSERT_TRUE(v1);
    Response e;
    ASSERT_TRUE(decode(*v1, e));
    EXPECT_EQ(e.errorStatus.contents, Bytes { 0x02 });
    // The index counts from 1, so the second binding, sysName, is number 2.
    EXPECT_EQ(e.errorIndex.contents, Bytes { 0x02 });
    ASSERT_EQ(e.bindings.size(), 4u);
    // In a version 1 error even the known serial number keeps the NULL of the request: there are
    // no partial answers.
    EXPECT_EQ(e.bindings[1].tag, 0x05);
    EXPECT_EQ(e.bindings[2].contents, sysName);
}

TEST_F(SnmpAgent, RequestsThatGetNoReply)
{
    const Bytes truncated(deviceIdRequest.begin(), deviceIdRequest.end() - 1);
    Bytes lengthTooLong = deviceIdRequest;
    lengthTooLong[1] = 0x31;
    Bytes hugeLength = deviceIdRequest;
    hugeLength[1] = 0x84; // four length bytes follow: more than the datagram holds
    Bytes getNext = deviceIdRequest;
    // Offset 13 is the PDU tag: the outer head has 2 bytes, the version 3 and the community 8.
    // 0xA1 stands for GetNextRequest.
    getNext[13] = 0xA1;
    struct Case
    {
        const char *name;
        Bytes request;
    };
    const Case cases[] = {
        { "wrong community", getRequest(1, "public", { deviceIdOid }) },
        { "truncated", truncated },
        { "outer length past the end", lengthTooLong },
        { "long-form length beyond the datagram", hugeLength },
        { "trailing garbage", join({ deviceIdRequest, { 0x00 } }) },
        { "version 3", getRequest(3, "tamrex", { deviceIdOid }) },
        { "GetNextRequest", getNext },
        { "not BER at all", { 'h', 'e', 'l', 'l', 'o' } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        printer.journal().clear();
        EXPECT_FALSE(ask(c.request, 200));
        const auto entries = journaled(1);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].channel, "snmp");
        EXPECT_EQ(entries[0].connection, 0u);
        EXPECT_EQ(entries[0].bytes, c.request);
        EXPECT_FALSE(entries[0].note.empty());
    }
    // The agent is still there.
    EXPECT_TRUE(ask(deviceIdRequest));
}

// Run under the sanitizers, this walks the reader over every cut and a set
// of bad bytes at every position of a real request.
TEST(SnmpAgentEngine, DamagedRequestsAreReadWithinBounds)
{
    sim::StatusModel status;
    sim::FaultScript faults;
    sim::SnmpAgent agent(status, faults);
    // The undamaged request must be answered first; otherwise the refusals below would prove
    // nothing.
    ASSERT_TRUE(agent.handle(deviceIdRequest).reply);
    for (std::size_t length = 0; length < deviceIdRequest.size(); ++length) {
        const Bytes cut(deviceIdRequest.begin(), deviceIdRequest.begin() + long(length));
        EXPECT_FALSE(agent.handle(cut).reply) << "cut to " << length;
    }
    for (std::size_t position = 0; position < deviceIdRequest.size(); ++position) {
        // Values at the borders of the encoding: 7F is the longest short length, 80 the indefinite
        // form, 81, 82 and 84 announce one, two and four length bytes, and 1F marks a tag of
        // several bytes.
        for (uint8_t value : { 0x00, 0x1F, 0x7F, 0x80, 0x81, 0x82, 0x84, 0xFF }) {
            Bytes damaged = deviceIdRequest;
            damaged[position] = value;
            const auto reply = agent.handle(damaged).reply;
            // A changed byte can leave a valid request, for instance inside the request-id, so a
            // reply is allowed. It must then be well formed.
            if (reply) {
                Response r;
                EXPECT_TRUE(decode(*reply, r)) << "byte " << position << " = " << int(value);
            }
        }
    }
}

TEST_F(SnmpAgent, CommunityIsASetting)
{
    // Bytes past 0x7F (a UTF-8 setting, a byte of 200) match as the bytes
    // they are, whatever the sign of char on the machine.
    for (const std::string community : { "k3ep-out", "p\xC3\xA4sse", "\xC8" }) {
        SCOPED_TRACE(community);
        printer.snmpAgent().setCommunity(community);
        EXPECT_FALSE(ask(deviceIdRequest, 200));
        const auto reply = ask(getRequest(0, community, { serialOid }));
        ASSERT_TRUE(reply);
        Response r;
        ASSERT_TRUE(decode(*reply, r));
        EXPECT_EQ(text(r.community.contents), community);
    }
}

TEST_F(SnmpAgent, ScriptedFaults)
{
    printer.faults().setSnmpSilent();
    EXPECT_FALSE(ask(deviceIdRequest, 300));

    printer.faults().clear();
    printer.faults().setSnmpDelay(200);
    // Taken before the request is sent, so the measured time cannot come out shorter than the
    // delay.
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_TRUE(ask(deviceIdRequest));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(200));

    // A reply whose outer length is one byte short, for the clients' walkers.
    const Bytes malformed = { 0x30, 0x02, 0x02, 0x01, 0x01 };
    printer.faults().clear();
    printer.faults().setSnmpRawReply(malformed);
    EXPECT_EQ(ask(deviceIdRequest), malformed);
    printer.faults().clearSnmpRawReply();
    EXPECT_NE(ask(deviceIdRequest), malformed);
}

} // namespace
