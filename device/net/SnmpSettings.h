#pragma once

#include <string>

class QString;

// SNMP's own setting, the community, from the system settings file
// (DeviceSettings::systemFile) when it exists and is trusted, read the first
// time it is asked for; it can be set at run time, and every call is
// thread-safe.
class SnmpSettings
{
public:
    // The SNMP community of every request we send ("tamrex" unless the INI
    // key "snmp/community" or setSnmpCommunity says otherwise). It is a
    // password of sorts: never write it to a log.
    static std::string snmpCommunity();
    // False, changing nothing, for a community longer than kSnmpMaxCommunity.
    static bool setSnmpCommunity(const std::string &community);

    // Reads the SNMP settings present in the INI file `path`; false when it
    // does not exist or cannot be read. Keys that are absent or invalid keep
    // their current values.
    static bool load(const QString &path);
};
