/*
 * Tells which class and sub-command pairs the simulated printer knows, and for each one whether it
 * is a get or a set and how long its request and reply are. The rows are compile-time constants
 * and find() keeps no state, so it needs no lock. VendorEngine looks a command up before anything
 * else about it is decided, and its size check, reply length and data area all follow from the row
 * found here.
 */
#include "VendorCommandTable.h"

#include "VendorProtocol.h"

namespace sim {

namespace {

    // One known command. Sizes count the 11-byte header, so { Get, 11, 139 } means a bare header
    // asks and 128 bytes of data come back, while { Set, 11, 11 } carries no payload in either
    // direction.
    struct Row
    {
        uint16_t commandClass;
        uint8_t subCommand;
        VendorCommandSize size;
    };

    constexpr auto WiredNetwork = VendorProtocol::WiredNetwork;
    constexpr auto Wireless = VendorProtocol::Wireless;
    constexpr auto Machine = VendorProtocol::Machine;
    constexpr auto Copy = VendorProtocol::Copy;
    constexpr auto Get = VendorCommandSize::Kind::Get;
    constexpr auto Set = VendorCommandSize::Kind::Set;

    // Class 0x109 is sized by a rule (request s * 128 + 11, reply 139 - s * 128)
    // that only makes sense for s = 0 and 1; both appear as plain rows. The
    // panel's 0x106/255 travels as sub-command 1, so the printer never sees 255.
    constexpr Row rows[] = {
        { WiredNetwork, 0, { Get, 11, 139 } },
        { WiredNetwork, 1, { Set, 139, 11 } },
        { WiredNetwork, 2, { Get, 11, 371 } },
        { WiredNetwork, 3, { Set, 371, 11 } },

        { Wireless, 0, { Get, 11, 191 } },
        { Wireless, 16, { Get, 11, 191 } },
        { Wireless, 1, { Set, 191, 11 } },
        { Wireless, 17, { Set, 191, 11 } },
        { Wireless, 7, { Get, 11, 351 } },
        { Wireless, 8, { Get, 11, 12 } },
        { Wireless, 32, { Get, 11, 139 } },
        { Wireless, 33, { Set, 139, 11 } },

        { Machine, 0, { Get, 11, 12 } },
        { Machine, 14, { Get, 11, 12 } },
        { Machine, 17, { Get, 11, 12 } },
        { Machine, 57, { Get, 11, 12 } },
        { Machine, 1, { Set, 12, 11 } },
        { Machine, 11, { Set, 12, 11 } },
        { Machine, 12, { Set, 12, 11 } },
        { Machine, 15, { Set, 12, 11 } },
        { Machine, 18, { Set, 12, 11 } },
        { Machine, 25, { Set, 12, 11 } },
        { Machine, 26, { Set, 12, 11 } },
        { Machine, 48, { Set, 12, 11 } },
        { Machine, 58, { Set, 12, 11 } },
        { Machine, 183, { Set, 12, 11 } },
        { Machine, 184, { Set, 12, 11 } },
        { Machine, 2, { Get, 11, 27 } },
        { Machine, 3, { Set, 27, 11 } },
        { Machine, 4, { Get, 11, 491 } },
        { Machine, 5, { Get, 11, 491 } },
        { Machine, 6, { Set, 43, 11 } },
        { Machine, 13, { Set, 11, 11 } },
        { Machine, 44, { Set, 11, 11 } },
        { Machine, 59, { Set, 11, 11 } },
        { Machine, 60, { Set, 11, 11 } },
        { Machine, 16, { Get, 11, 75 } },
        { Machine, 43, { Get, 11, 43 } },
        { Machine, 66, { Get, 11, 39 } },
        { Machine, 69, { Get, 11, 155 } },

        { Copy, 0, { Get, 11, 139 } },
        { Copy, 1, { Set, 139, 11 } },
    };

} // namespace

std::optional<VendorCommandSize> VendorCommandTable::find(uint16_t commandClass, uint8_t subCommand)
{
    // No pair occurs twice in the table, so row order does not matter; if one were added twice,
    // the earlier row would win.
    for (const Row &row : rows) {
        if (row.commandClass == commandClass && row.subCommand == subCommand)
            return row.size;
    }
    // The empty result makes VendorEngine close the channel.
    return std::nullopt;
}

} // namespace sim
