/*
 * Answers an SNMP request by decoding its BER layers, looking up each requested OID and building
 * the response from the innermost element outwards. handle drives it: the fault script is asked
 * first, parse then fills a Request, and version, community and PDU type are checked in that order
 * before valueOf supplies values that are already encoded. A failed check ends in an outcome with
 * a note and no reply. OIDs are compared in encoded form and never turned back into dotted text.
 * The mutex here guards only the community; StatusModel does its own locking for the values.
 */
#include "SnmpAgent.h"

#include "BerReader.h"
#include "BerWriter.h"
#include "FaultScript.h"
#include "StatusModel.h"

#include <algorithm>
#include <vector>

namespace sim {

namespace {

    constexpr uint8_t tagInteger = 0x02;
    constexpr uint8_t tagOctetString = 0x04;
    constexpr uint8_t tagOid = 0x06;
    constexpr uint8_t tagSequence = 0x30;
    constexpr uint8_t tagGetRequest = 0xA0;
    constexpr uint8_t tagGetResponse = 0xA2;
    // These two tags take the place of a value in a v2c binding, so one OID can fail while the
    // others are still answered.
    constexpr uint8_t tagNoSuchObject = 0x80;
    constexpr uint8_t tagNoSuchInstance = 0x81;
    constexpr long errorNoSuchName = 2;

    // Gives the content bytes without tag and length, the same form in which parse stores the OIDs
    // of a request, so valueOf can compare them directly.
    Bytes encoded(const char *dotted)
    {
        Bytes contents;
        BerWriter::oid(dotted, contents);
        return contents;
    }

    // An Element is only a pointer and a length; this makes a copy that owns its bytes.
    Bytes contentsOf(const BerReader::Element &element)
    {
        return Bytes(element.contents, element.contents + element.length);
    }

    void append(Bytes &out, const Bytes &more)
    {
        out.insert(out.end(), more.begin(), more.end());
    }

    SnmpOutcome unanswered(std::string note)
    {
        SnmpOutcome outcome;
        outcome.note = std::move(note);
        return outcome;
    }

    // The parts of a GetRequest the answer needs.
    struct Request
    {
        // Kept raw as well as decoded: the number decides how to answer, the raw bytes go back in
        // the reply.
        BerReader::Element version;
        long versionNumber = 0;
        BerReader::Element community;
        BerReader::Element requestId;
        // Runs parallel to bindings: entry i of both comes from the same binding. The raw bindings
        // are needed only for a v1 error reply.
        std::vector<Bytes> oids;
        std::vector<BerReader::Element> bindings;
    };

    // Message: 30 { 02 version, 04 community, A0 { 02 id, 02 status, 02 index, 30 { 30 { 06 oid,
    // value } ... } } }
    bool parse(const Bytes &datagram, Request &request, uint8_t &pduTag)
    {
        // Each level has to be used up exactly. Bytes left over after the message, its fields, the
        // PDU or a binding make the whole request malformed.
        BerReader top(datagram.data(), datagram.size());
        BerReader::Element message;
        if (!top.next(tagSequence, message) || !top.atEnd())
            return false;
        BerReader fields(message);
        BerReader::Element pdu;
        // The PDU is read with whatever tag it has, so that handle can report another request type
        // apart from a malformed one.
        if (!fields.next(tagInteger, request.version)
            || !BerReader::integer(request.version, request.versionNumber)
            || !fields.next(tagOctetString, request.community) || !fields.next(pdu)
            || !fields.atEnd())
            return false;
        pduTag = pdu.tag;
        BerReader pduFields(pdu);
        BerReader::Element errorStatus, errorIndex, list;
        // The id must be 1 to 4 bytes long because it is echoed as it came. Error status and index
        // only have to be integers; their values are ignored.
        if (!pduFields.next(tagInteger, request.requestId) || request.requestId.length == 0
            || request.requestId.length > 4 || !pduFields.next(tagInteger, errorStatus)
            || !pduFields.next(tagInteger, errorIndex) || !pduFields.next(tagSequence, list)
            || !pduFields.atEnd())
            return false;
        BerReader bindings(list);
        // An empty list is accepted and leads to a response without bindings. A failure further on
        // leaves the request partly filled, so it must not be used after false.
        while (!bindings.atEnd()) {
            BerReader::Element binding, oid, value;
            if (!bindings.next(tagSequence, binding))
                return false;
            BerReader parts(binding);
            if (!parts.next(tagOid, oid) || oid.length == 0 || !parts.next(value) || !parts.atEnd())
                return false;
            request.oids.push_back(contentsOf(oid));
            request.bindings.push_back(binding);
        }
        return true;
    }

} // namespace

SnmpAgent::SnmpAgent(StatusModel &status, FaultScript &faults)
    : m_status(status)
    , m_faults(faults)
    , m_deviceIdOid(encoded(deviceIdOid))
    , m_serialOid(encoded(serialOid))
    , m_sysObjectIdOid(encoded(sysObjectIdOid))
{ }

void SnmpAgent::setCommunity(std::string community)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_community = std::move(community);
}

std::string SnmpAgent::community() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_community;
}

// Returns a complete element, tag and length included, ready to follow the OID in a binding. The
// status is read on each call, so a reply shows the state of that moment.
std::optional<Bytes> SnmpAgent::valueOf(const Bytes &oid) const
{
    if (oid == m_deviceIdOid)
        return BerWriter::element(tagOctetString, m_status.deviceId());
    if (oid == m_serialOid)
        return BerWriter::element(tagOctetString, m_status.serial());
    if (oid == m_sysObjectIdOid)
        return BerWriter::element(tagOid, m_status.sysObjectId());
    return std::nullopt;
}

// An object we serve, asked for another instance (17.2 instead of 17.1).
// Every OID we serve ends in a one-byte arc.
bool SnmpAgent::isKnownObject(const Bytes &oid) const
{
    for (const Bytes *known : { &m_deviceIdOid, &m_serialOid, &m_sysObjectIdOid }) {
        // For ...17.1 the object is the encoding up to 17. A request for 17.2 is longer and starts
        // with it, so it matches; 17 alone fails the size test and counts as no such object. That
        // test also keeps std::equal within the request's OID.
        const Bytes object(known->begin(), known->end() - 1);
        if (oid.size() > object.size() && std::equal(object.begin(), object.end(), oid.begin()))
            return true;
    }
    return false;
}

SnmpOutcome SnmpAgent::handle(const Bytes &datagram)
{
    // Asked before parsing, so scripted silence or a raw reply applies to malformed datagrams too.
    const SnmpFault fault = m_faults.snmpFault();
    if (fault.silent)
        return unanswered("scripted silence");
    if (fault.rawReply) {
        SnmpOutcome outcome;
        outcome.reply = fault.rawReply;
        outcome.delayMs = fault.delayMs;
        outcome.note = "scripted raw reply";
        return outcome;
    }

    Request request;
    uint8_t pduTag = 0;
    if (!parse(datagram, request, pduTag))
        return unanswered("malformed request");
    if (request.versionNumber != 0 && request.versionNumber != 1)
        return unanswered("unsupported version " + std::to_string(request.versionNumber));
    // Compared as bytes: a char past 0x7F against a uint8_t would match on
    // one machine and not on another.
    // (No temporary vector: GCC 12 at -O3 takes its release for a bad free.)
    const std::string setting = community();
    const Bytes given = contentsOf(request.community);
    const auto sameByte = [](uint8_t got, char want) { return got == static_cast<uint8_t>(want); };
    // With both ends given, std::equal also compares the lengths, so a mere prefix of the
    // community does not match.
    if (!std::equal(given.begin(), given.end(), setting.begin(), setting.end(), sameByte))
        return unanswered("wrong community");
    if (pduTag != tagGetRequest)
        return unanswered("not a GetRequest");

    const bool v1 = request.versionNumber == 0;
    long errorStatus = 0;
    long errorIndex = 0;
    Bytes bindings;
    // The versions differ on an unknown OID. With three OIDs of which the second is unknown, v1
    // stops there with status 2 and index 2, while v2c marks that binding and still answers the
    // third.
    for (std::size_t i = 0; i < request.oids.size(); ++i) {
        Bytes binding = BerWriter::element(tagOid, request.oids[i]);
        if (auto value = valueOf(request.oids[i])) {
            append(binding, *value);
        } else if (v1) {
            errorStatus = errorNoSuchName;
            // SNMP counts bindings from 1, leaving 0 to mean no particular binding.
            errorIndex = long(i + 1);
            break;
        } else {
            // A tag followed by length 0, such as 81 00, is the whole element.
            append(binding,
                Bytes { isKnownObject(request.oids[i]) ? tagNoSuchInstance : tagNoSuchObject, 0 });
        }
        append(bindings, BerWriter::element(tagSequence, binding));
    }
    if (errorStatus) {
        // SNMPv1 hands the request's bindings back unchanged with the error.
        bindings.clear();
        // Bindings already answered before the miss are dropped too, so a v1 reply holds either
        // all the values or none.
        for (const BerReader::Element &binding : request.bindings)
            append(bindings, BerWriter::element(tagSequence, contentsOf(binding)));
    }

    // Request id, version and community are echoed byte for byte, which lets the sender match the
    // reply to its request.
    Bytes pdu = BerWriter::element(tagInteger, contentsOf(request.requestId));
    append(pdu, BerWriter::integer(errorStatus));
    append(pdu, BerWriter::integer(errorIndex));
    append(pdu, BerWriter::element(tagSequence, bindings));

    Bytes message = BerWriter::element(tagInteger, contentsOf(request.version));
    append(message, BerWriter::element(tagOctetString, contentsOf(request.community)));
    append(message, BerWriter::element(tagGetResponse, pdu));

    SnmpOutcome outcome;
    outcome.reply = BerWriter::element(tagSequence, message);
    // A scripted delay also applies to an ordinary answer, but not to the unanswered outcomes
    // above.
    outcome.delayMs = fault.delayMs;
    if (errorStatus)
        outcome.note = "noSuchName";
    return outcome;
}

} // namespace sim
