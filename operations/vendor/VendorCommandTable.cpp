#include "vendor/VendorCommandTable.h"

#include "vendor/VendorPacket.h"

#include <cstddef>

namespace {

struct Row
{
    int commandClass;
    int subCommand;
    bool isSet;
    int requestSize;
    int replySize;
};

constexpr bool get = false;
constexpr bool set = true;

// Request and reply sizes include the 11-byte header. A get sends the bare
// header; a set gets an 11-byte reply whose byte 10 is the printer's result.
// clang-format off
constexpr Row rows[] = {
    { WiredNetworkClass, 0, get, 11, 139 },
    { WiredNetworkClass, 1, set, 139, 11 },
    { WiredNetworkClass, 2, get, 11, 371 },
    { WiredNetworkClass, 3, set, 371, 11 },

    { WirelessClass, 0, get, 11, 191 },
    { WirelessClass, 16, get, 11, 191 },
    { WirelessClass, 1, set, 191, 11 },
    { WirelessClass, 17, set, 191, 11 },
    { WirelessClass, 7, get, 11, 351 },
    { WirelessClass, 8, get, 11, 12 },
    { WirelessClass, 32, get, 11, 139 },
    { WirelessClass, 33, set, 139, 11 },
    { WirelessClass, 255, set, 191, 11 }, // goes out as sub-command 1

    { MachineClass, 0, get, 11, 12 },
    { MachineClass, 14, get, 11, 12 },
    { MachineClass, 17, get, 11, 12 },
    { MachineClass, 57, get, 11, 12 },
    { MachineClass, 1, set, 12, 11 },
    { MachineClass, 11, set, 12, 11 },
    { MachineClass, 12, set, 12, 11 },
    { MachineClass, 15, set, 12, 11 },
    { MachineClass, 18, set, 12, 11 },
    { MachineClass, 25, set, 12, 11 },
    { MachineClass, 26, set, 12, 11 },
    { MachineClass, 48, set, 12, 11 },
    { MachineClass, 58, set, 12, 11 },
    { MachineClass, 183, set, 12, 11 },
    { MachineClass, 184, set, 12, 11 },
    { MachineClass, 2, get, 11, 27 },
    { MachineClass, 3, set, 27, 11 },
    { MachineClass, 4, get, 11, 491 },
    { MachineClass, 5, get, 11, 491 },
    { MachineClass, 6, set, 43, 11 },
    { MachineClass, 13, set, 11, 11 },
    { MachineClass, 44, set, 11, 11 },
    { MachineClass, 59, set, 11, 11 },
    { MachineClass, 60, set, 11, 11 },
    { MachineClass, 16, get, 11, 75 },
    { MachineClass, 43, get, 11, 43 },
    { MachineClass, 66, get, 11, 39 },
    { MachineClass, 69, get, 11, 155 },
};
// clang-format on

// The copy class's rule holds for these sub-commands only.
constexpr int copySubCommands[] = { 0, 1 };

} // namespace

bool VendorCommandTable::find(int commandClass, int subCommand, VendorCommandSize *size)
{
    // Class 0x109 follows a rule: sub-command s asks s * 128 + 11 bytes and
    // is answered with 139 - s * 128. Only 0 (get) and 1 (set) give sizes
    // that make sense, so only those are sent.
    if (commandClass == CopyClass) {
        if (subCommand != copySubCommands[0] && subCommand != copySubCommands[1])
            return false;
        size->isSet = subCommand == 1;
        size->requestSize = subCommand * 128 + 11;
        size->replySize = 139 - subCommand * 128;
        size->wireSubCommand = subCommand;
        return true;
    }
    for (const Row &row : rows) {
        if (row.commandClass == commandClass && row.subCommand == subCommand) {
            size->isSet = row.isSet;
            size->requestSize = row.requestSize;
            size->replySize = row.replySize;
            size->wireSubCommand
                = commandClass == WirelessClass && subCommand == 255 ? 1 : subCommand;
            return true;
        }
    }
    return false;
}

std::vector<VendorCommandId> VendorCommandTable::commands()
{
    std::vector<VendorCommandId> all;
    for (const Row &row : rows)
        all.push_back({ row.commandClass, row.subCommand });
    for (int subCommand : copySubCommands)
        all.push_back({ CopyClass, subCommand });
    return all;
}
