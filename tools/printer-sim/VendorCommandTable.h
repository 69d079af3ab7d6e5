#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace sim {

// The printer's own copy of the vendor command sizes. It is written from the
// protocol description and deliberately shares no code with the panel, so a
// wrong size on either side shows up as a failed exchange instead of being
// mirrored here.
struct VendorCommandSize
{
    enum class Kind { Get, Set };
    Kind kind;
    std::size_t requestSize; // whole request, header included
    std::size_t replySize; // whole reply, header included

    // The payload area of a set or the data area of a get.
    std::size_t area() const { return kind == Kind::Get ? replySize - 11 : requestSize - 11; }
};

class VendorCommandTable
{
public:
    // Sizes of the command as it appears on the wire, or nothing for a class
    // and sub-command the printer does not know.
    static std::optional<VendorCommandSize> find(uint16_t commandClass, uint8_t subCommand);
};

} // namespace sim
