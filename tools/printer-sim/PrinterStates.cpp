/*
 * Ties each named state to the status bytes that set it apart, in one constant table that both
 * lookups search. show() writes a row's four bytes into a fresh default block and gives the model
 * that whole block, so no byte of an earlier state is left in it. The table does not change while
 * the program runs, so callers may keep the pointers and references they get.
 */
#include "PrinterStates.h"

namespace sim {

namespace {

    using S = PrinterState;

    // Codes as the printer reports them; toner and drum at 100 unless the
    // state is about them.
    // clang-format off
    const std::vector<NamedState> states = {
        { S::Ready,          "ready",           "idle and ready",                  0, 100, 100, 0 },
        { S::Sleeping,       "sleeping",        "in power saving",                 2, 100, 100, 0 },
        { S::WarmingUp,      "warming-up",      "warming up",                      3, 100, 100, 0 },
        { S::Printing,       "printing",        "printing a job",                  1, 100, 100, 0 },
        { S::Scanning,       "scanning",        "scanning for another program",  106, 100, 100, 0 },
        { S::CoverOpen,      "cover-open",      "a cover or the rear door open", 193, 100, 100, 0 },
        { S::PaperJam,       "paper-jam",       "paper jammed at the feeder",    190, 100, 100, 0 },
        { S::NoPaper,        "no-paper",        "out of paper",                  195, 100, 100, 0 },
        { S::TonerLow,       "toner-low",       "toner nearly empty",            129,   8, 100, 1 },
        { S::TonerEmpty,     "toner-empty",     "toner empty",                   127,   0, 100, 1 },
        { S::NoCartridge,    "no-cartridge",    "no toner cartridge",            197,   0, 100, 0 },
        { S::DrumNearEnd,    "drum-near-end",   "drum life nearly over",         134, 100,   5, 0 },
        { S::DrumEnd,        "drum-end",        "drum life over",                204, 100,   0, 0 },
        { S::Overheated,     "overheated",      "overheated",                    200, 100, 100, 0 },
        { S::MachineError,   "machine-error",   "fan motor error",               213, 100, 100, 0 },
        { S::FirmwareUpdate, "firmware-update", "updating its firmware",         199, 100, 100, 0 },
    };
    // clang-format on

} // namespace

const std::vector<NamedState> &namedStates()
{
    return states;
}

const NamedState *stateNamed(const std::string &name)
{
    for (const NamedState &named : states) {
        // Compares the text, not the pointers, and exactly: "Ready" or an empty name finds
        // nothing.
        if (name == named.name)
            return &named;
    }
    return nullptr;
}

const NamedState &stateOf(PrinterState state)
{
    for (const NamedState &named : states) {
        if (named.state == state)
            return named;
    }
    // Reached only by a value without a row, such as an enumerator added to the enum alone. It is
    // then treated as the first row, so Ready has to stay first.
    return states.front();
}

void show(StatusModel &model, PrinterState state)
{
    const NamedState &named = stateOf(state);
    // Taken from a new model and not from the caller's, so that changes to bytes other than the
    // four below are undone as well.
    StatusModel::Block block = StatusModel().block();
    block[StatusModel::PrinterStatus] = named.printerStatus;
    block[StatusModel::TonerK] = named.tonerK;
    block[StatusModel::DrumLife] = named.drumLife;
    block[StatusModel::LowTonerAlert] = named.lowTonerAlert;
    // Handed over only when complete, so the model is never given a mix such as Ready with the
    // toner at 0. TonerLow, for example, arrives as 129, 8, 100 and 1.
    model.setBlock(block);
}

} // namespace sim
