#pragma once

#include "FaultScript.h"
#include "Journal.h"
#include "ScannerWatch.h"
#include "SimServer.h"
#include "SnmpAgent.h"
#include "StatusModel.h"
#include "VendorEngine.h"
#include "VendorStore.h"

#include <cstdint>
#include <string>

namespace sim {

// One simulated printer on one loopback address, served in-process by a
// thread of its own: the vendor commands and the scanner on TCP, SNMP on
// UDP. Script it through the accessors, before or while it runs.
class SimPrinter
{
public:
    static constexpr uint16_t defaultVendorPort = 9100;
    static constexpr uint16_t defaultSnmpPort = 161;
    static constexpr uint16_t defaultScannerPort = 53010;

    // Port 0 takes any free port; the port accessors tell which.
    explicit SimPrinter(std::string address = "127.0.0.5", uint16_t vendorPort = defaultVendorPort,
        uint16_t snmpPort = defaultSnmpPort, uint16_t scannerPort = defaultScannerPort);
    ~SimPrinter();
    SimPrinter(const SimPrinter &) = delete;
    SimPrinter &operator=(const SimPrinter &) = delete;

    // False, with the reason on stderr, for an address outside 127.0.0.0/8
    // and ::1 (unless it runs inside tests/isolate) or when a socket cannot
    // be bound.
    bool start();
    // Closes every socket; the stored settings, state and faults stay, and
    // a later start serves the same ports again.
    void stop();
    bool isRunning() const { return m_server.isRunning(); }

    const std::string &address() const { return m_address; }
    uint16_t vendorPort() const;
    uint16_t snmpPort() const;
    uint16_t scannerPort() const;

    StatusModel &status() { return m_status; }
    VendorStore &vendorStore() { return m_store; }
    FaultScript &faults() { return m_faults; }
    Journal &journal() { return m_journal; }
    ScannerWatch &scannerWatch() { return m_scannerWatch; }
    VendorEngine &vendorEngine() { return m_vendor; }
    SnmpAgent &snmpAgent() { return m_snmp; }

private:
    std::string m_address;
    uint16_t m_vendorPort;
    uint16_t m_snmpPort;
    uint16_t m_scannerPort;
    StatusModel m_status;
    VendorStore m_store;
    FaultScript m_faults;
    Journal m_journal;
    ScannerWatch m_scannerWatch;
    VendorEngine m_vendor;
    SnmpAgent m_snmp;
    SimServer m_server;
};

} // namespace sim
