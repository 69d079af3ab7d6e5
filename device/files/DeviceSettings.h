#pragma once

#include <string>
#include <sys/types.h>

class QString;

// The installation's settings, from the system file
// /etc/xdg/qnzel/device.ini: the user the status service runs as (whose
// files and listener both programs believe), the SNMP community of every
// query, and the key of the printer-address file's hashes. One table names
// each key with its default and its bound; the system file (when it exists
// and is trusted) is read once, the first time a setting is asked for, and
// each can be set at run time. Every call is thread-safe.
class DeviceSettings
{
public:
    // "/etc/xdg/qnzel/device.ini"
    static const char *systemFile();
    // Whether a system settings file is believed: a regular file of root's
    // that neither group nor others may write, in a folder of root's that
    // neither group nor others may write. Anybody else could name the
    // service's user in it and so make the panel believe their files.
    static bool isTrustedSystemFile(const char *path);

    // The SNMP community of every request we send ("tamrex" unless the INI
    // key "snmp/community" or setSnmpCommunity says otherwise). It is a
    // password of sorts: never write it to a log.
    static std::string snmpCommunity();
    // False, changing nothing, for an empty community or one longer than
    // kSnmpMaxCommunity.
    static bool setSnmpCommunity(const std::string &community);

    // The key of the keyed hashes under which the printer-address file keeps
    // MAC addresses and serial numbers ("qnz" unless the INI key
    // "address/hashKey" or setAddressHashKey says otherwise). Every program
    // that reads or writes that file must use the same key; like the
    // community, it is never written to a log.
    static std::string addressHashKey();
    // False, changing nothing, for an empty key.
    static bool setAddressHashKey(const std::string &key);

    // The user the status service runs as ("root" unless the INI key
    // "service/user" or setServiceUser says otherwise): a name, or a number.
    // Both programs believe the service's files and its address-repair
    // socket only when root or this user owns them.
    static std::string serviceUser();
    // False, changing nothing, for an empty name.
    static bool setServiceUser(const std::string &user);
    // Whether `uid` is root or the service's user. A name the system does
    // not know leaves root alone.
    static bool isServiceOwner(uid_t uid);
    // Whether a shared file or lock owned by `uid` is believed: its owner is
    // root, the service's user or the reader (this process's user).
    static bool isTrustedOwner(uid_t uid);

    // Reads these settings from the INI file `path`; false when it does not
    // exist or cannot be read. Keys that are absent or invalid keep their
    // current values.
    static bool load(const QString &path);

private:
    enum class Key { ServiceUser, SnmpCommunity, AddressHashKey };
    static std::string value(Key key);
    static bool set(Key key, const std::string &text);
};
