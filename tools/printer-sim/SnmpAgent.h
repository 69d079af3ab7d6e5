#pragma once

#include "Bytes.h"

#include <mutex>
#include <optional>
#include <string>

namespace sim {

class FaultScript;
class StatusModel;

struct SnmpOutcome
{
    std::optional<Bytes> reply; // nothing: the request goes unanswered
    int delayMs = 0;
    std::string note; // why it went unanswered or what fault was played
};

// Answers SNMP GetRequests (v1 and v2c) for the three objects the panel
// asks a network printer for. It takes one datagram and gives at most one
// back; it knows nothing of sockets.
class SnmpAgent
{
public:
    static constexpr char deviceIdOid[]
        = "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1"; // ppmPrinterIEEE1284DeviceId.1.1
    static constexpr char serialOid[] = "1.3.6.1.2.1.43.5.1.1.17.1"; // prtGeneralSerialNumber.1
    static constexpr char sysObjectIdOid[] = "1.3.6.1.2.1.1.2.0"; // sysObjectID.0

    SnmpAgent(StatusModel &status, FaultScript &faults);

    // Requests with another community get no reply at all, as on a real agent.
    void setCommunity(std::string community);
    std::string community() const;

    SnmpOutcome handle(const Bytes &datagram);

private:
    std::optional<Bytes> valueOf(const Bytes &oid) const;
    bool isKnownObject(const Bytes &oid) const;

    StatusModel &m_status;
    FaultScript &m_faults;
    Bytes m_deviceIdOid;
    Bytes m_serialOid;
    Bytes m_sysObjectIdOid;
    mutable std::mutex m_mutex;
    std::string m_community = "tamrex";
};

} // namespace sim
