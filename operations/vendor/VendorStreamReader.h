#pragma once

#include <cstdint>
#include <vector>

class DeviceIO;

// The packets of one exchange, cut out of a network printer's byte stream.
// Not every byte there belongs to the reply we wait for: a packet nobody
// asked for may come first, of any length, and a printer may put a few
// bytes of noise before a packet. A packet starts at the magic and is as
// long as its length field says; bytes before a magic are dropped and
// logged. No read asks for a byte that the awaited reply would not bring,
// so a reply that came whole is never waited past. The transport's read
// wait bounds the whole exchange (DeviceIO::beginExchange).
class VendorStreamReader
{
public:
    // A printer that sends this much noise before a packet start is not
    // going to answer: give up rather than read on while it keeps sending.
    static constexpr int noiseLimit = 1 << 16;

    VendorStreamReader(DeviceIO *device, int replyLength);

    // The next whole packet; false when the transport failed (a read wait
    // passed, the connection closed) or the noise passed its limit.
    bool next(std::vector<uint8_t> *packet);

private:
    bool fill(int size);
    void dropBefore(int start);

    DeviceIO *m_device;
    int m_replyLength;
    std::vector<uint8_t> m_pending; // read, not yet handed out
    int m_noise = 0; // dropped in this exchange
    int m_unreportedNoise = 0; // dropped since the last log line
};
