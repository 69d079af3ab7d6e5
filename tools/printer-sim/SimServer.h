#pragma once

#include "Bytes.h"
#include "ScannerEngine.h"
#include "ScannerWatch.h"
#include "SocketAddress.h"
#include "VendorEngine.h"
#include "VendorFramer.h"

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class FaultScript;
class Journal;
class SnmpAgent;

// The sockets of one simulated printer: TCP for the vendor commands and for
// the scanner, UDP for SNMP, served by one thread with poll. Replies that a
// fault delays or trickles wait in a queue, so one slow answer never holds up
// another connection; page data is made only as fast as the host takes it.
class SimServer
{
public:
    SimServer(VendorEngine &vendor, SnmpAgent &snmp, Journal &journal, FaultScript &faults,
        ScannerWatch &scannerWatch);
    ~SimServer();
    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    // Binds both sockets in the caller's thread, then starts serving.
    // False (with the reason on stderr) when a socket cannot be bound.
    bool start(
        const std::string &address, uint16_t vendorPort, uint16_t snmpPort, uint16_t scannerPort);
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    uint16_t vendorPort() const { return m_vendorPort; }
    uint16_t snmpPort() const { return m_snmpPort; }
    uint16_t scannerPort() const { return m_scannerPort; }

private:
    using Clock = std::chrono::steady_clock;

    struct Connection
    {
        int fd = -1;
        unsigned number = 0;
        std::string peer;
        VendorFramer framer;
        Bytes out;
        bool peerClosed = false;
        bool closed = false;
        bool waiting = false; // a delayed outcome is due at `due`
        Clock::time_point due;
        VendorOutcome delayed;
        Bytes trickle; // reply bytes still to go out one at a time
        std::chrono::milliseconds trickleGap { 0 };
        Clock::time_point nextByte;
        Bytes late; // a packet nobody asked for, due at `lateDue`
        Clock::time_point lateDue;
        std::unique_ptr<ScannerEngine> scanner; // set on the scanner port
        ScannerWatch::TcpEnds ends; // of a scanner connection
        Bytes scannerInput; // read, not yet handed to the scanner
    };

    struct Datagram
    {
        Clock::time_point due;
        Bytes bytes;
        SocketAddress peer;
    };

    void run();
    void closeSockets();
    void accept(int listenFd);
    void receiveDatagrams();
    void readConnection(Connection &connection);
    void serveConnection(Connection &connection);
    void serveScanner(Connection &connection);
    // Keeps a scanner connection's send queue filled from its engine.
    void refill(Connection &connection);
    // Tells the scanner watch how far the socket has taken the page.
    void reportScanner(const Connection &connection);
    void execute(Connection &connection, const VendorOutcome &outcome);
    bool stillHeld(const VendorOutcome &outcome) const;
    void flush(Connection &connection);
    void trickle(Connection &connection, Clock::time_point now);
    void sendDueDatagrams(Clock::time_point now);
    int pollTimeoutMs() const;

    VendorEngine &m_vendor;
    SnmpAgent &m_snmp;
    Journal &m_journal;
    FaultScript &m_faults;
    ScannerWatch &m_scannerWatch;
    int m_listenFd = -1;
    int m_scannerListenFd = -1;
    int m_udpFd = -1;
    int m_wakeFd = -1;
    uint16_t m_vendorPort = 0;
    uint16_t m_snmpPort = 0;
    uint16_t m_scannerPort = 0;
    unsigned m_connectionCount = 0;
    std::list<Connection> m_connections;
    std::vector<Datagram> m_datagrams;
    std::thread m_thread;
};

} // namespace sim
