#pragma once

// Plain-socket peers of the simulated printer, as a panel would talk to it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A TCP connection to one printer's vendor port.
class TcpClient
{
public:
    TcpClient(const char *address, uint16_t port);
    ~TcpClient();
    TcpClient(const TcpClient &) = delete;
    TcpClient &operator=(const TcpClient &) = delete;

    bool isConnected() const { return m_fd >= 0; }
    bool send(const Bytes &bytes);
    void shutdownWrite(); // end of stream; the reading side stays open

    struct Received
    {
        Bytes bytes;
        bool closed = false; // the printer closed the connection
    };
    // Waits until `count` bytes have come, and with `untilClosed` until the
    // printer has closed the line, then takes what else arrives before the
    // line stays quiet for 100 ms. The wait ends early only when the printer
    // closes the line, and late only after 10 s: a slow or loaded machine
    // never cuts a sound reply short, and a reply longer than the test
    // expects still shows.
    Received receive(std::size_t count, bool untilClosed = false);
    // What arrives within waitMs: for a test that nothing comes yet.
    Received receiveWithin(int waitMs);

private:
    // One read, if the line turns readable within waitMs; false when nothing
    // came or the printer closed the line.
    bool take(Received &received, int waitMs);

    int m_fd = -1;
};

// One UDP request and the first reply within the wait, if any. The default
// wait is for a reply that must come, long enough for a loaded machine; a
// test that no reply comes passes a short one.
std::optional<Bytes> udpExchange(
    const char *address, uint16_t port, const Bytes &request, int waitMs = 10000);

// The device-id request exactly as the panel sends it (SNMPv2c, community
// "tamrex", request-id 0x6602520B, ppmPrinterIEEE1284DeviceId.1.1).
extern const Bytes deviceIdRequest;
