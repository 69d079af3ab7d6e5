/*
 * Turns one complete vendor request into a VendorOutcome that the transport then carries out. A
 * request is first checked against the header layout and the command table; a set is then
 * recorded, the scripted fault for the command is fetched, and the fault decides whether the store
 * changes and what goes out. Settings live in the VendorStore and faults in the FaultScript, both
 * held by reference, so they must outlive the engine. Nothing is sent or waited for here: delays,
 * holds and late packets are only described in the outcome.
 */
#include "VendorEngine.h"

#include "FaultScript.h"
#include "VendorCommandTable.h"
#include "VendorProtocol.h"
#include "VendorStore.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

    // Builds the outcome for a request that fails a check. It closes at once, as the delay stays 0
    // and no hold is set.
    VendorOutcome refuse(std::string note)
    {
        VendorOutcome outcome;
        outcome.action = VendorOutcome::Action::Close;
        outcome.note = std::move(note);
        return outcome;
    }

    // Gives the class in hex and the sub-command in decimal, as the table comments do: class 0x107
    // with sub-command 25 becomes "0x107/25".
    std::string commandName(uint16_t commandClass, uint8_t subCommand)
    {
        char text[32];
        std::snprintf(text, sizeof text, "0x%x/%u", commandClass, subCommand);
        return text;
    }

} // namespace

VendorEngine::VendorEngine(VendorStore &store, FaultScript &faults)
    : m_store(store)
    , m_faults(faults)
{ }

VendorOutcome VendorEngine::handle(const Bytes &request)
{
    // The size test has to come first, because the magic comparison and the header accessors below
    // read up to byte 10 without checking bounds.
    if (request.size() < VendorProtocol::headerSize
        || !std::equal(VendorProtocol::magic, VendorProtocol::magic + 4, request.begin())
        || request[8] != VendorProtocol::fixed8 || request[9] != VendorProtocol::fixed9)
        return refuse("bad header");
    // The length field leaves out the first 8 bytes, so a 139-byte request must carry 131.
    if (std::size_t(VendorProtocol::lengthField(request.data())) + 8 != request.size())
        return refuse("length field does not match the request size");

    const uint16_t commandClass = VendorProtocol::commandClass(request.data());
    const uint8_t subCommand = VendorProtocol::subCommand(request.data());
    const std::string name = commandName(commandClass, subCommand);
    const auto size = VendorCommandTable::find(commandClass, subCommand);
    if (!size)
        return refuse("unknown command " + name);
    // After this check a set's payload has exactly the length its row promises, for example 139 -
    // 11 = 128 bytes for 0x105/1.
    if (request.size() != size->requestSize)
        return refuse("wrong request size for " + name + ": " + std::to_string(request.size())
            + " bytes, expected " + std::to_string(size->requestSize));

    const bool isSet = size->kind == VendorCommandSize::Kind::Set;
    // Recorded before the fault is looked at, so a set that is then closed on or met with silence
    // still shows up in lastSetPayload().
    if (isSet)
        m_store.recordSet(commandClass, subCommand,
            Bytes(request.begin() + VendorProtocol::headerSize, request.end()));

    // Asked for only after every check has passed, so a refused request never reaches the fault
    // script.
    const VendorFault fault = m_faults.takeVendorFault(commandClass, subCommand);
    VendorOutcome outcome;
    outcome.delayMs = fault.delayMs;
    // Set ahead of the early returns below, so a scripted close carries the hold as well.
    if (fault.held)
        outcome.heldBy = std::make_pair(commandClass, subCommand);
    // Close wins over silence when both are scripted, and both return before applySet(), leaving
    // the settings unchanged.
    if (fault.closeConnection) {
        outcome.action = VendorOutcome::Action::Close;
        outcome.note = "scripted close";
        return outcome;
    }
    if (fault.silent) {
        outcome.action = VendorOutcome::Action::Silence;
        outcome.note = "scripted silence";
        if (!fault.leading.empty() || !fault.noise.empty()) {
            // The unasked packet and the noise go out; the answer never does.
            outcome.action = VendorOutcome::Action::Reply;
            // Noise first, then the unasked packet: the same order the normal reply path ends up
            // with.
            outcome.reply = fault.noise;
            outcome.reply.insert(outcome.reply.end(), fault.leading.begin(), fault.leading.end());
            outcome.note = "scripted bytes, then silence";
        }
        return outcome;
    }

    // A non-zero scripted result means the printer rejected the set, so the matching get keeps
    // returning the old data.
    if (isSet && fault.result == 0)
        m_store.applySet(commandClass, subCommand,
            Bytes(request.begin() + VendorProtocol::headerSize, request.end()));

    outcome.action = VendorOutcome::Action::Reply;
    Bytes &reply = outcome.reply;
    // Zero-filled to the size in the table; for a set that is the 11-byte header alone.
    reply.assign(size->replySize, 0);
    VendorProtocol::writeHeader(
        reply.data(), commandClass, size->replySize, isSet ? fault.result : subCommand);
    if (!isSet) {
        // getData() returns exactly area() bytes, which is the reply size minus the header, so the
        // copy ends at the last byte of the reply.
        const Bytes data = m_store.getData(commandClass, subCommand, size->area());
        std::copy(data.begin(), data.end(), reply.begin() + VendorProtocol::headerSize);
    }

    // The faults from here on can combine, and the note keeps only the last one played. Swapping
    // the magic and shortening come before the insertions because both work on the reply itself,
    // counted from its own byte 0.
    if (fault.wrongMagicReplies > 0) {
        // The byte order a careless implementation would send.
        std::reverse(reply.begin(), reply.begin() + 4);
        outcome.note = "scripted wrong magic";
    }
    if (fault.shortReply && *fault.shortReply < reply.size()) {
        reply.resize(*fault.shortReply);
        outcome.note = "scripted short reply";
    }
    if (!fault.leading.empty()) {
        reply.insert(reply.begin(), fault.leading.begin(), fault.leading.end());
        outcome.note = "scripted packet before the reply";
    }
    // Inserted after the leading packet and also at the front, so the wire order is noise, leading
    // packet, reply.
    if (!fault.noise.empty()) {
        reply.insert(reply.begin(), fault.noise.begin(), fault.noise.end());
        outcome.note = "scripted noise before the reply";
    }
    if (!fault.trailing.empty()) {
        reply.insert(reply.end(), fault.trailing.begin(), fault.trailing.end());
        outcome.note = "scripted trailing bytes";
    }
    if (!fault.late.empty()) {
        outcome.late = fault.late;
        outcome.lateMs = fault.lateMs;
        outcome.note = "scripted late packet";
    }
    if (fault.trickleMs > 0) {
        outcome.trickleMs = fault.trickleMs;
        outcome.note = "scripted trickle";
    }
    return outcome;
}

} // namespace sim
