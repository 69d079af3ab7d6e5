#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// The vendor packet header, the same in requests and replies:
//   offset 0  4 bytes  magic 4D 3C 2B 1A
//   offset 4  2 bytes  command class, little-endian (0x105 ... 0x109)
//   offset 6  2 bytes  length, little-endian: packet size - 8
//   offset 8  1 byte   0x13
//   offset 9  1 byte   0x01
//   offset 10 1 byte   sub-command; in the reply to a set, the result
struct VendorProtocol
{
    // The command classes: which part of the printer a command addresses.
    enum CommandClass : uint16_t {
        WiredNetwork = 0x105, // wired IPv4
        Wireless = 0x106, // Wi-Fi client, its IPv4, the soft access point
        Machine = 0x107, // sleep time, engine settings, machine information, maintenance
        Copy = 0x109,
    };

    static constexpr std::size_t headerSize = 11;
    static constexpr uint8_t magic[4] = { 0x4D, 0x3C, 0x2B, 0x1A };
    static constexpr uint8_t fixed8 = 0x13;
    static constexpr uint8_t fixed9 = 0x01;

    // One number per (class, sub-command), for the per-command maps.
    static constexpr uint32_t commandKey(uint16_t commandClass, uint8_t subCommand)
    {
        return uint32_t(commandClass) << 8 | subCommand;
    }

    static uint16_t commandClass(const uint8_t *header)
    {
        return uint16_t(header[4] | header[5] << 8);
    }
    static uint16_t lengthField(const uint8_t *header)
    {
        return uint16_t(header[6] | header[7] << 8);
    }
    static uint8_t subCommand(const uint8_t *header) { return header[10]; }

    static void writeHeader(
        uint8_t *out, uint16_t commandClass, std::size_t packetSize, uint8_t byte10)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = magic[i];
        out[4] = uint8_t(commandClass & 0xff);
        out[5] = uint8_t(commandClass >> 8);
        out[6] = uint8_t((packetSize - 8) & 0xff);
        out[7] = uint8_t((packetSize - 8) >> 8);
        out[8] = fixed8;
        out[9] = fixed9;
        out[10] = byte10;
    }
};

} // namespace sim
