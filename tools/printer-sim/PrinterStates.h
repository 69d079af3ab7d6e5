#pragma once

#include "StatusModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Printer states by name, shared by the tests, the demo (printer-sim
// --state) and the screen tests, the way a fixture file names one state of
// a printer. Each is what a real printer of the family reports in its status
// block in that situation.
enum class PrinterState {
    Ready,
    Sleeping,
    WarmingUp,
    Printing,
    Scanning,
    CoverOpen,
    PaperJam,
    NoPaper,
    TonerLow,
    TonerEmpty,
    NoCartridge,
    DrumNearEnd,
    DrumEnd,
    Overheated,
    MachineError,
    FirmwareUpdate,
};

struct NamedState
{
    PrinterState state;
    const char *name; // as printer-sim --state takes it: "cover-open"
    const char *description;
    uint8_t printerStatus; // the status code, block byte 9
    uint8_t tonerK; // black toner level, block byte 0
    uint8_t drumLife; // drum life left, block byte 4
    uint8_t lowTonerAlert; // block byte 104
};

// Every named state, Ready first.
const std::vector<NamedState> &namedStates();
// The state of that name; null for a name that is not one.
const NamedState *stateNamed(const std::string &name);
const NamedState &stateOf(PrinterState state);

// Puts the printer in the state: a ready printer's status block with the
// state's bytes. The identity (serial, device id text) stays.
void show(StatusModel &model, PrinterState state);

} // namespace sim
