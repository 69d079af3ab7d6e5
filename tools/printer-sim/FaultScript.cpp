/*
 * Holds the scripted faults behind one mutex: vendor faults in a map keyed by command, one SNMP
 * fault and one scanner fault. Most vendor setters change a single field, so several faults can be
 * combined on one command, and they last until they are overwritten or cleared. Readers get
 * copies, so a request goes on with the fault it took even if a test changes the script meanwhile.
 * The take methods for vendor, lock and finish also use up what is counted or queued.
 */
#include "FaultScript.h"

#include "VendorProtocol.h"

namespace sim {

// Adds a healthy entry on first use. Callers must hold the mutex, both for the lookup and while
// they use the reference; locking here again would deadlock, as the mutex is not recursive.
VendorFault &FaultScript::entry(uint16_t commandClass, uint8_t subCommand)
{
    return m_vendor[VendorProtocol::commandKey(commandClass, subCommand)];
}

void FaultScript::setResult(uint16_t commandClass, uint8_t subCommand, uint8_t result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entry(commandClass, subCommand).result = result;
}

void FaultScript::setDelay(uint16_t commandClass, uint8_t subCommand, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entry(commandClass, subCommand).delayMs = delayMs;
}

void FaultScript::setSilent(uint16_t commandClass, uint8_t subCommand, bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entry(commandClass, subCommand).silent = silent;
}

void FaultScript::setCloseConnection(uint16_t commandClass, uint8_t subCommand, bool close)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entry(commandClass, subCommand).closeConnection = close;
}

void FaultScript::setWrongMagic(uint16_t commandClass, uint8_t subCommand, int replies)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entry(commandClass, subCommand).wrongMagicReplies = replies;
}

void FaultScript::setShortReply(uint16_t commandClass, uint8_t subCommand, std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A length of 0 still sets the optional, which differs from leaving it empty, where the reply
    // is not cut.
    entry(commandClass, subCommand).shortReply = bytes;
}

void FaultScript::setLeading(uint16_t commandClass, uint8_t subCommand, Bytes leading)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entry(commandClass, subCommand).leading = std::move(leading);
}

void FaultScript::setNoise(uint16_t commandClass, uint8_t subCommand, Bytes noise)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entry(commandClass, subCommand).noise = std::move(noise);
}

void FaultScript::setTrailing(uint16_t commandClass, uint8_t subCommand, Bytes trailing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entry(commandClass, subCommand).trailing = std::move(trailing);
}

void FaultScript::setLatePacket(
    uint16_t commandClass, uint8_t subCommand, Bytes packet, int afterMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Packet and delay change under one lock, so no request takes the new packet with the old
    // delay.
    VendorFault &fault = entry(commandClass, subCommand);
    fault.late = std::move(packet);
    fault.lateMs = afterMs;
}

void FaultScript::setTrickle(uint16_t commandClass, uint8_t subCommand, int msPerByte)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entry(commandClass, subCommand).trickleMs = msPerByte;
}

void FaultScript::setHeld(uint16_t commandClass, uint8_t subCommand, bool held)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    entry(commandClass, subCommand).held = held;
}

bool FaultScript::isHeld(uint16_t commandClass, uint8_t subCommand) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Uses find() and not entry(), so that asking about a command does not add it to the map.
    auto it = m_vendor.find(VendorProtocol::commandKey(commandClass, subCommand));
    return it != m_vendor.end() && it->second.held;
}

// Drops every fault of the command together, a hold included: isHeld() answers false from then on.
void FaultScript::clearVendorFault(uint16_t commandClass, uint8_t subCommand)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vendor.erase(VendorProtocol::commandKey(commandClass, subCommand));
}

VendorFault FaultScript::takeVendorFault(uint16_t commandClass, uint8_t subCommand)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_vendor.find(VendorProtocol::commandKey(commandClass, subCommand));
    if (it == m_vendor.end())
        return VendorFault();
    // Copied before the count goes down, so the last wrong-magic reply is still seen by its
    // request: with 2 scripted, answered requests get 2, then 1, then 0.
    VendorFault fault = it->second;
    // Only a request that is answered uses up a wrong-magic reply.
    if (it->second.wrongMagicReplies > 0 && !fault.silent && !fault.closeConnection)
        --it->second.wrongMagicReplies;
    return fault;
}

void FaultScript::setSnmpSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_snmp.silent = silent;
}

void FaultScript::setSnmpDelay(int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_snmp.delayMs = delayMs;
}

void FaultScript::setSnmpRawReply(Bytes reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty reply counts as set too; clearSnmpRawReply() or clear() takes it away again.
    m_snmp.rawReply = std::move(reply);
}

void FaultScript::clearSnmpRawReply()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_snmp.rawReply.reset();
}

SnmpFault FaultScript::snmpFault() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_snmp;
}

// Replaces the scanner fault as a whole, so answers still queued from the previous one are lost.
void FaultScript::setScannerFault(ScannerFault fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scanner = std::move(fault);
}

// The copy contains the answer queues, but popping from it uses up nothing; the two take methods
// below work on the stored queues.
ScannerFault FaultScript::scannerFault() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scanner;
}

uint8_t FaultScript::takeLockAnswer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_scanner.lockAnswers.empty())
        return 0;
    const uint8_t answer = m_scanner.lockAnswers.front();
    m_scanner.lockAnswers.pop_front();
    return answer;
}

std::pair<uint8_t, uint8_t> FaultScript::takeFinishAnswer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_scanner.finishAnswers.empty())
        return { 0, 0 };
    const auto answer = m_scanner.finishAnswers.front();
    m_scanner.finishAnswers.pop_front();
    return answer;
}

// One lock covers all three parts, so no request can take an old fault once this returns. Held
// commands are let go, because their entries are gone.
void FaultScript::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vendor.clear();
    m_snmp = SnmpFault();
    m_scanner = ScannerFault();
}

} // namespace sim
