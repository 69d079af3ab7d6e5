#pragma once

#include "Bytes.h"

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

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
    Bytes leading; // a packet nobody asked for, sent right before the reply (or the silence)
    Bytes noise; // bytes that start no packet, sent before all of these (line noise)
    Bytes trailing; // extra bytes sent right after the reply
    Bytes late; // a packet nobody asked for, sent `lateMs` after the reply
    int lateMs = 0;
    int trickleMs = 0; // send the reply (and trailing bytes) one byte at a time, this far apart
    // Answer (or close) no earlier than the test lets go (setHeld false):
    // for a test that needs a command in the middle of its exchange for as
    // long as it takes, whatever the machine's pace.
    bool held = false;
};

// How the SNMP agent misbehaves; it applies to every datagram.
struct SnmpFault
{
    bool silent = false;
    int delayMs = 0;
    std::optional<Bytes> rawReply; // sent as is instead of the real answer
};

// How the scanner misbehaves. The defaults are a healthy scanner that
// answers every command with success and sends each page in blocks of
// 65536 bytes.
struct ScannerFault
{
    // What the scanner does with "Sa" while it is sending a page.
    enum class AfterAbort {
        Status, // stops and answers with a status at once
        RestOfPage, // sends the rest of the page's blocks, then the status
        Endless, // keeps sending data blocks and never a status
    };
    std::deque<uint8_t> lockAnswers; // results of the next "Sl" commands in turn; 0 after them
    uint8_t startResult = 0; // result of "Si"
    uint8_t endResult = 0; // result byte of the status that ends a page
    std::deque<std::pair<uint8_t, uint8_t>> finishAnswers; // result and value of each "Sf"
    std::optional<uint32_t> oversizedBlock; // the first data block announces this many bytes
    bool garbageReply = false; // a reply that is neither status nor data instead of the page
    std::optional<std::size_t> closeAfterBytes; // page bytes sent before the line drops
    AfterAbort afterAbort = AfterAbort::Status;
    int jpegExtraWidth = 0; // a JPEG page this many pixels wider than asked for
    uint32_t blockBytes = 65536;
    // Page bytes sent before the scanner goes silent: nothing more is sent
    // and no command answered, and the connection stays open.
    std::optional<std::size_t> stallAfterBytes;
    int trickleMs = 0; // while a page runs, send one byte at a time, this far apart
    std::size_t extraBytes = 0; // data blocks of zeros after the page, before its status
    std::size_t dropTailBytes = 0; // the page's last bytes are never sent, its status is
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
    void setLeading(uint16_t commandClass, uint8_t subCommand, Bytes leading);
    void setNoise(uint16_t commandClass, uint8_t subCommand, Bytes noise);
    void setTrailing(uint16_t commandClass, uint8_t subCommand, Bytes trailing);
    void setLatePacket(uint16_t commandClass, uint8_t subCommand, Bytes packet, int afterMs);
    void setTrickle(uint16_t commandClass, uint8_t subCommand, int msPerByte);
    void setHeld(uint16_t commandClass, uint8_t subCommand, bool held = true);
    bool isHeld(uint16_t commandClass, uint8_t subCommand) const;
    void clearVendorFault(uint16_t commandClass, uint8_t subCommand);

    // The fault for one request; an answered one uses up a wrong-magic reply.
    VendorFault takeVendorFault(uint16_t commandClass, uint8_t subCommand);

    void setSnmpSilent(bool silent = true);
    void setSnmpDelay(int delayMs);
    void setSnmpRawReply(Bytes reply);
    void clearSnmpRawReply();
    SnmpFault snmpFault() const;

    void setScannerFault(ScannerFault fault);
    ScannerFault scannerFault() const;
    // The answer to one "Sl" or "Sf": the next scripted one, else success
    // (for "Sf": result 0, value 0, no page in the feeder).
    uint8_t takeLockAnswer();
    std::pair<uint8_t, uint8_t> takeFinishAnswer();

    // Back to a healthy printer.
    void clear();

private:
    VendorFault &entry(uint16_t commandClass, uint8_t subCommand);

    mutable std::mutex m_mutex;
    std::map<uint32_t, VendorFault> m_vendor;
    SnmpFault m_snmp;
    ScannerFault m_scanner;
};

} // namespace sim
