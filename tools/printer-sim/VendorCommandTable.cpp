#include "VendorCommandTable.h"

namespace sim {

namespace {

    struct Row
    {
        uint16_t commandClass;
        uint8_t subCommand;
        VendorCommandSize size;
    };

    constexpr auto Get = VendorCommandSize::Kind::Get;
    constexpr auto Set = VendorCommandSize::Kind::Set;

    // Class 0x109 is sized by a rule (request s * 128 + 11, reply 139 - s * 128)
    // that only makes sense for s = 0 and 1; both appear as plain rows. The
    // panel's 0x106/255 travels as sub-command 1, so the printer never sees 255.
    constexpr Row rows[] = {
        { 0x105, 0, { Get, 11, 139 } },
        { 0x105, 1, { Set, 139, 11 } },
        { 0x105, 2, { Get, 11, 371 } },
        { 0x105, 3, { Set, 371, 11 } },

        { 0x106, 0, { Get, 11, 191 } },
        { 0x106, 16, { Get, 11, 191 } },
        { 0x106, 1, { Set, 191, 11 } },
        { 0x106, 17, { Set, 191, 11 } },
        { 0x106, 7, { Get, 11, 351 } },
        { 0x106, 8, { Get, 11, 12 } },
        { 0x106, 32, { Get, 11, 139 } },
        { 0x106, 33, { Set, 139, 11 } },

        { 0x107, 0, { Get, 11, 12 } },
        { 0x107, 14, { Get, 11, 12 } },
        { 0x107, 17, { Get, 11, 12 } },
        { 0x107, 57, { Get, 11, 12 } },
        { 0x107, 1, { Set, 12, 11 } },
        { 0x107, 11, { Set, 12, 11 } },
        { 0x107, 12, { Set, 12, 11 } },
        { 0x107, 15, { Set, 12, 11 } },
        { 0x107, 18, { Set, 12, 11 } },
        { 0x107, 25, { Set, 12, 11 } },
        { 0x107, 26, { Set, 12, 11 } },
        { 0x107, 48, { Set, 12, 11 } },
        { 0x107, 58, { Set, 12, 11 } },
        { 0x107, 183, { Set, 12, 11 } },
        { 0x107, 184, { Set, 12, 11 } },
        { 0x107, 2, { Get, 11, 27 } },
        { 0x107, 3, { Set, 27, 11 } },
        { 0x107, 4, { Get, 11, 491 } },
        { 0x107, 5, { Get, 11, 491 } },
        { 0x107, 6, { Set, 43, 11 } },
        { 0x107, 13, { Set, 11, 11 } },
        { 0x107, 44, { Set, 11, 11 } },
        { 0x107, 59, { Set, 11, 11 } },
        { 0x107, 60, { Set, 11, 11 } },
        { 0x107, 16, { Get, 11, 75 } },
        { 0x107, 43, { Get, 11, 43 } },
        { 0x107, 66, { Get, 11, 39 } },
        { 0x107, 69, { Get, 11, 155 } },

        { 0x109, 0, { Get, 11, 139 } },
        { 0x109, 1, { Set, 139, 11 } },
    };

} // namespace

std::optional<VendorCommandSize> VendorCommandTable::find(uint16_t commandClass, uint8_t subCommand)
{
    for (const Row &row : rows) {
        if (row.commandClass == commandClass && row.subCommand == subCommand)
            return row.size;
    }
    return std::nullopt;
}

} // namespace sim
