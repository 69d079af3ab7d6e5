#pragma once

#include "Bytes.h"

#include <optional>
#include <string>
#include <utility>

namespace sim {

class FaultScript;
class VendorStore;

// What the transport does with one request.
struct VendorOutcome
{
    enum class Action {
        Reply, // send `reply` after `delayMs`
        Silence, // send nothing and keep the channel open
        Close, // close the channel after `delayMs` without answering
    };
    Action action = Action::Close;
    Bytes reply;
    int delayMs = 0;
    int trickleMs = 0; // > 0: the reply goes out one byte at a time, this far apart
    Bytes late; // sent `lateMs` after the reply, whatever comes in between
    int lateMs = 0;
    std::string note; // why the request was refused or what fault was played
    // The command whose hold (FaultScript::setHeld) the answer or the close
    // waits out after its delay; none when it is not held.
    std::optional<std::pair<uint16_t, uint8_t>> heldBy;
};

// Answers vendor requests one complete request at a time. It knows nothing
// of sockets: the TCP server frames the stream with VendorFramer, a USB
// emulation hands it one control transfer at a time.
class VendorEngine
{
public:
    VendorEngine(VendorStore &store, FaultScript &faults);

    VendorOutcome handle(const Bytes &request);

private:
    VendorStore &m_store;
    FaultScript &m_faults;
};

} // namespace sim
