#pragma once

#include <cstdint>

// The vendor packet header, the same in requests and replies (multi-byte
// fields little-endian):
//
//   offset  0  4D 3C 2B 1A   magic 0x1A2B3C4D
//   offset  4  cc cc         command class (0x105, 0x106, 0x107, 0x109)
//   offset  6  ll ll         packet length - 8
//   offset  8  13            fixed
//   offset  9  01            fixed
//   offset 10  ss            sub-command; in the reply to a set, the result
//
// A set carries its payload area from offset 11; a get's reply carries its
// data area from offset 11.

// The command classes: which part of the printer a command addresses.
enum VendorClass : int {
    WiredNetworkClass = 0x105, // wired IPv4
    WirelessClass = 0x106, // Wi-Fi client, its IPv4, the soft access point
    MachineClass = 0x107, // sleep time, engine settings, machine information, maintenance
    CopyClass = 0x109, // copies, sized by a rule rather than by table rows
};

class VendorPacket
{
public:
    static constexpr int headerSize = 11;
    static constexpr int resultOffset = 10;
    static constexpr uint8_t magic[4] = { 0x4D, 0x3C, 0x2B, 0x1A };

    static void writeHeader(uint8_t *out, int commandClass, int packetSize, int subCommand)
    {
        out[0] = 0x4D;
        out[1] = 0x3C;
        out[2] = 0x2B;
        out[3] = 0x1A;
        out[4] = uint8_t(commandClass & 0xff);
        out[5] = uint8_t((commandClass >> 8) & 0xff);
        out[6] = uint8_t((packetSize - 8) & 0xff);
        out[7] = uint8_t(((packetSize - 8) >> 8) & 0xff);
        out[8] = 0x13;
        out[9] = 0x01;
        out[10] = uint8_t(subCommand);
    }

    static bool hasMagic(const uint8_t *packet)
    {
        return packet[0] == 0x4D && packet[1] == 0x3C && packet[2] == 0x2B && packet[3] == 0x1A;
    }

    // Where a packet may start among `size` bytes of a stream: at the first
    // magic, else at the first bytes of one that the end of `bytes` cuts off
    // (4D, 4D 3C or 4D 3C 2B), else at `size`.
    static int packetStart(const uint8_t *bytes, int size)
    {
        for (int start = 0; start < size; ++start) {
            int same = 0;
            while (same < 4 && start + same < size && bytes[start + same] == magic[same])
                ++same;
            if (same == 4 || start + same == size)
                return start;
        }
        return size;
    }

    static int commandClass(const uint8_t *packet) { return packet[4] | packet[5] << 8; }

    // The whole packet's size, from its length field (bytes 6 and 7).
    static int frameSize(const uint8_t *packet) { return (packet[6] | packet[7] << 8) + 8; }

    // Whether `reply` can be the answer to `request`: the same class, and
    // for a get (whose reply carries it) the same sub-command; byte 10 of a
    // set's reply is its result. Anything else is a packet of another
    // exchange, late or unasked for.
    static bool answers(const uint8_t *reply, const uint8_t *request, bool isSet)
    {
        return commandClass(reply) == commandClass(request)
            && (isSet || reply[resultOffset] == request[resultOffset]);
    }
};
