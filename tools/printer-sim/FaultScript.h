#pragma once

#include "Bytes.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>

namespace sim {

// How the printer misbehaves on one vendor command. The defaults are a
// healthy printer.
struct VendorFault
{
    uint8_t result = 0; // byte 10 of a set's reply
    int delayMs = 0; // wait before answering (or closing)
    bool silent = false; // never answer; the connection stays open
    bool closeConnection = false; // close instead of answering
    int wrongMagicReplies = 0; // the next N replies carry a wrong magic
    std::optional<std::size_t> shortReply; // send only the first N bytes of the reply
    Bytes trailing; // extra bytes sent right after the reply
    int trickleMs = 0; // send the reply (and trailing bytes) one byte at a time, this far apart
};

// How the SNMP agent misbehaves; it applies to every datagram.
struct SnmpFault
{
    bool silent = false;
    int delayMs = 0;
    std::optional<Bytes> rawReply; // sent as is instead of the real answer
};

// The faults tests script while the printer runs. Every setter takes the
// lock, so it is safe from any thread.
class FaultScript
{
public:
    void setResult(uint16_t commandClass, uint8_t subCommand, uint8_t result);
    void setDelay(uint16_t commandClass, uint8_t subCommand, int delayMs);
    void setSilent(uint16_t commandClass, uint8_t subCommand, bool silent = true);
    void setCloseConnection(uint16_t commandClass, uint8_t subCommand, bool close = true);
    void setWrongMagic(uint16_t commandClass, uint8_t subCommand, int replies);
    void setShortReply(uint16_t commandClass, uint8_t subCommand, std::size_t bytes);
    void setTrailing(uint16_t commandClass, uint8_t subCommand, Bytes trailing);
    void setTrickle(uint16_t commandClass, uint8_t subCommand, int msPerByte);
    void clearVendorFault(uint16_t commandClass, uint8_t subCommand);

    // The fault for one request; an answered one uses up a wrong-magic reply.
    VendorFault takeVendorFault(uint16_t commandClass, uint8_t subCommand);

    void setSnmpSilent(bool silent = true);
    void setSnmpDelay(int delayMs);
    void setSnmpRawReply(Bytes reply);
    void clearSnmpRawReply();
    SnmpFault snmpFault() const;

    // Back to a healthy printer.
    void clear();

private:
    VendorFault &entry(uint16_t commandClass, uint8_t subCommand);

    mutable std::mutex m_mutex;
    std::map<uint32_t, VendorFault> m_vendor;
    SnmpFault m_snmp;
};

} // namespace sim
