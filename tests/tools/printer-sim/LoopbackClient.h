#pragma once

// Plain-socket peers of the simulated printer, as a panel would talk to it.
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
    // Waits up to firstMs for the first byte, then takes what follows until
    // the line stays quiet for quietMs or the printer closes it.
    Received receive(int firstMs = 500, int quietMs = 100);

private:
    int m_fd = -1;
};

// One UDP request and the first reply within the wait, if any.
std::optional<Bytes> udpExchange(
    const char *address, uint16_t port, const Bytes &request, int waitMs = 1000);

// The device-id request exactly as the panel sends it (SNMPv2c, community
// "tamrex", request-id 0x6602520B, ppmPrinterIEEE1284DeviceId.1.1).
extern const Bytes deviceIdRequest;
