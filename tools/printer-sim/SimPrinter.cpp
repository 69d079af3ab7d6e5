/*
 * Ties the models, the fault script, the journal and the protocol engines of one simulated printer
 * to its server, and starts and stops that server. Settings and ports live here, so they outlast a
 * stop.
 */
#include "SimPrinter.h"

#include "SocketAddress.h"

#include <cstdio>

namespace sim {

SimPrinter::SimPrinter(
    std::string address, uint16_t vendorPort, uint16_t snmpPort, uint16_t scannerPort)
    : m_address(std::move(address))
    , m_vendorPort(vendorPort)
    , m_snmpPort(snmpPort)
    , m_scannerPort(scannerPort)
    , m_vendor(m_store, m_faults)
    , m_snmp(m_status, m_faults)
    , m_server(m_vendor, m_snmp, m_journal, m_faults, m_scannerWatch)
{ }

SimPrinter::~SimPrinter()
{
    stop();
}

bool SimPrinter::start()
{
    // Either condition is enough: a loopback address, or a network namespace of its own.
    if (!SocketAddress::isLoopback(m_address) && !SocketAddress::inPrivateNetworkNamespace()) {
        std::fprintf(stderr,
            "printer-sim: %s is not a loopback address (127.0.0.0/8 or ::1), and this is the "
            "machine's own network\n",
            m_address.c_str());
        return false;
    }
    return m_server.start(m_address, m_vendorPort, m_snmpPort, m_scannerPort);
}

void SimPrinter::stop()
{
    if (!m_server.isRunning())
        return;
    // Switched on again, the printer answers where it did.
    m_vendorPort = m_server.vendorPort();
    // Read before the server stops: a port asked for as 0 is thereby replaced by the one it got,
    // and the next start asks for that number.
    m_snmpPort = m_server.snmpPort();
    m_scannerPort = m_server.scannerPort();
    m_server.stop();
}

uint16_t SimPrinter::vendorPort() const
{
    return m_server.isRunning() ? m_server.vendorPort() : m_vendorPort;
}

uint16_t SimPrinter::snmpPort() const
{
    return m_server.isRunning() ? m_server.snmpPort() : m_snmpPort;
}

uint16_t SimPrinter::scannerPort() const
{
    return m_server.isRunning() ? m_server.scannerPort() : m_scannerPort;
}

} // namespace sim
