/*
 * Builds BER from the inside out: contents must be complete before element() puts the tag and
 * length in front, and a finished element can serve as contents of the next. integer() returns a
 * whole element, while oid() fills in bare contents that still need a tag and length.
 */
#include "BerWriter.h"

#include <cstdint>

namespace sim {

void BerWriter::appendLength(Bytes &out, std::size_t length)
{
    if (length < 0x80) {
        out.push_back(uint8_t(length));
        return;
    }
    Bytes digits;
    for (std::size_t rest = length; rest; rest >>= 8)
        digits.insert(digits.begin(), uint8_t(rest & 0xff));
    out.push_back(uint8_t(0x80 | digits.size()));
    out.insert(out.end(), digits.begin(), digits.end());
}

Bytes BerWriter::element(uint8_t tag, const Bytes &contents)
{
    Bytes out { tag };
    appendLength(out, contents.size());
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

Bytes BerWriter::element(uint8_t tag, const std::string &contents)
{
    return element(tag, Bytes(contents.begin(), contents.end()));
}

Bytes BerWriter::integer(long value)
{
    // Two's complement, shortest form.
    Bytes contents;
    for (;;) {
        contents.insert(contents.begin(), uint8_t(value & 0xff));
        const bool signBit = contents.front() & 0x80;
        value >>= 8;
        // Ends once the rest is only sign and the top bit already shows it: 128 takes 00 80,
        // because 80 alone would read as -128, while -1 is just ff.
        if ((value == 0 && !signBit) || (value == -1 && signBit))
            break;
    }
    return element(0x02, contents);
}

bool BerWriter::oid(const std::string &dotted, Bytes &contents)
{
    std::vector<uint32_t> arcs;
    uint64_t arc = 0;
    bool digit = false;
    for (std::size_t i = 0; i <= dotted.size(); ++i) {
        // An extra dot after the text pushes the last arc like the others. A dot without a digit
        // before it, as in "1..3", is refused.
        const char c = i < dotted.size() ? dotted[i] : '.';
        if (c >= '0' && c <= '9') {
            arc = arc * 10 + uint64_t(c - '0');
            // Checked after each digit, so the 64-bit sum cannot overflow.
            if (arc > UINT32_MAX)
                return false;
            digit = true;
        } else if (c == '.' && digit) {
            arcs.push_back(uint32_t(arc));
            arc = 0;
            digit = false;
        } else {
            return false;
        }
    }
    if (arcs.size() < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] > 39)
        || arcs[1] > UINT32_MAX - 80)
        return false;

    // Untouched until here, so a refused OID leaves the caller's contents as they were.
    contents.clear();
    // 1.3 becomes 43, the byte 2b; a later arc of 311 becomes 82 37.
    arcs[1] += arcs[0] * 40;
    for (std::size_t i = 1; i < arcs.size(); ++i) {
        Bytes groups { uint8_t(arcs[i] & 0x7f) };
        for (uint32_t rest = arcs[i] >> 7; rest; rest >>= 7)
            groups.insert(groups.begin(), uint8_t(0x80 | (rest & 0x7f)));
        contents.insert(contents.end(), groups.begin(), groups.end());
    }
    return true;
}

} // namespace sim
