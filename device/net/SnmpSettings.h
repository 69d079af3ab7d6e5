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

    // The key of the keyed hashes under which the printer-address file keeps
    // MAC addresses and serial numbers ("qnz" unless the INI key
    // "address/hashKey" or setAddressHashKey says otherwise). Every program
    // that reads or writes that file must use the same key; like the
    // community, it is never written to a log.
    static std::string addressHashKey();
    // False, changing nothing, for an empty key.
    static bool setAddressHashKey(const std::string &key);

    // Reads the settings present in the INI file `path`; false when it does
    // not exist or cannot be read. Keys that are absent or invalid keep
    // their current values.
    static bool load(const QString &path);
};
