#pragma once

#include <string>

class QString;

// Settings of the device-access layer that an installation may change. They
// are read once from the system INI file (when it exists) the first time one
// is asked for, and can be set at run time; every call is thread-safe.
class SnmpSettings
{
public:
    // "/etc/xdg/qnzel/device.ini"
    static const char *systemFile();

    // The SNMP community of every request we send ("tamrex" unless the INI
    // key "snmp/community" or setSnmpCommunity says otherwise). It is a
    // password of sorts: never write it to a log.
    static std::string snmpCommunity();
    // False, changing nothing, for a community longer than kSnmpMaxCommunity.
    static bool setSnmpCommunity(const std::string &community);

    // Reads the settings present in the INI file `path`; false when it does
    // not exist or cannot be read. Keys that are absent or invalid keep
    // their current values.
    static bool load(const QString &path);
};
