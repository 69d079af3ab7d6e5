#pragma once

#include "Bytes.h"

#include <string>

namespace sim {

// The BER pieces the agent answers with. Lengths take the short form below
// 128 and the long form (81 nn, 82 nn nn) above: a device id alone is longer
// than 127 bytes.
class BerWriter
{
public:
    static void appendLength(Bytes &out, std::size_t length);
    static Bytes element(uint8_t tag, const Bytes &contents);
    static Bytes element(uint8_t tag, const std::string &contents);
    static Bytes integer(long value);

    // Contents of a dotted-decimal OID: the first two arcs as 40 * a + b,
    // every further arc in base 128, high groups with bit 7 set.
    static bool oid(const std::string &dotted, Bytes &contents);
};

} // namespace sim
