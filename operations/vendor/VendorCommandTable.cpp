#include "vendor/VendorCommandTable.h"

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
constexpr Row rows[] = {
    { 0x105, 0, get, 11, 139 },
    { 0x105, 1, set, 139, 11 },
    { 0x105, 2, get, 11, 371 },
    { 0x105, 3, set, 371, 11 },

    { 0x106, 0, get, 11, 191 },
    { 0x106, 16, get, 11, 191 },
    { 0x106, 1, set, 191, 11 },
    { 0x106, 17, set, 191, 11 },
    { 0x106, 7, get, 11, 351 },
    { 0x106, 8, get, 11, 12 },
    { 0x106, 32, get, 11, 139 },
    { 0x106, 33, set, 139, 11 },
    { 0x106, 255, set, 191, 11 }, // goes out as sub-command 1

    { 0x107, 0, get, 11, 12 },
    { 0x107, 14, get, 11, 12 },
    { 0x107, 17, get, 11, 12 },
    { 0x107, 57, get, 11, 12 },
    { 0x107, 1, set, 12, 11 },
    { 0x107, 11, set, 12, 11 },
    { 0x107, 12, set, 12, 11 },
    { 0x107, 15, set, 12, 11 },
    { 0x107, 18, set, 12, 11 },
    { 0x107, 25, set, 12, 11 },
    { 0x107, 26, set, 12, 11 },
    { 0x107, 48, set, 12, 11 },
    { 0x107, 58, set, 12, 11 },
    { 0x107, 183, set, 12, 11 },
    { 0x107, 184, set, 12, 11 },
    { 0x107, 2, get, 11, 27 },
    { 0x107, 3, set, 27, 11 },
    { 0x107, 4, get, 11, 491 },
    { 0x107, 5, get, 11, 491 },
    { 0x107, 6, set, 43, 11 },
    { 0x107, 13, set, 11, 11 },
    { 0x107, 44, set, 11, 11 },
    { 0x107, 59, set, 11, 11 },
    { 0x107, 60, set, 11, 11 },
    { 0x107, 16, get, 11, 75 },
    { 0x107, 43, get, 11, 43 },
    { 0x107, 66, get, 11, 39 },
    { 0x107, 69, get, 11, 155 },
};

} // namespace

bool VendorCommandTable::find(int commandClass, int subCommand, VendorCommandSize *size)
{
    // Class 0x109 follows a rule: sub-command s asks s * 128 + 11 bytes and
    // is answered with 139 - s * 128. Only 0 (get) and 1 (set) give sizes
    // that make sense, so only those are sent.
    if (commandClass == 0x109) {
        if (subCommand != 0 && subCommand != 1)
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
            size->wireSubCommand = commandClass == 0x106 && subCommand == 255 ? 1 : subCommand;
            return true;
        }
    }
    return false;
}
