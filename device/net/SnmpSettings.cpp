#include "net/SnmpSettings.h"

#include "net/SnmpBer.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <vector>

namespace {

const char kDefaultCommunity[] = "tamrex";
const char kDefaultHashKey[] = "qnz";
const char kDefaultServiceUser[] = "root";

struct Store
{
    std::mutex mutex;
    std::string community = kDefaultCommunity;
    std::string hashKey = kDefaultHashKey;
    std::string serviceUser = kDefaultServiceUser;
};

// An unquoted value with commas comes back from QSettings as a list.
std::string textOf(const QVariant &value)
{
    const QString text = value.type() == QVariant::StringList
        ? value.toStringList().join(QLatin1Char(','))
        : value.toString();
    return text.toStdString();
}

Store &store()
{
    static Store instance;
    return instance;
}

bool loadFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
    const QVariant value = ini.value(QStringLiteral("snmp/community"));
    if (value.isValid()) {
        const std::string community = textOf(value);
        if (!community.empty() && community.size() <= size_t(kSnmpMaxCommunity)) {
            Store &s = store();
            std::lock_guard<std::mutex> lock(s.mutex);
            s.community = community;
        }
    }
    const QVariant key = ini.value(QStringLiteral("address/hashKey"));
    if (key.isValid()) {
        const std::string hashKey = textOf(key);
        if (!hashKey.empty()) {
            Store &s = store();
            std::lock_guard<std::mutex> lock(s.mutex);
            s.hashKey = hashKey;
        }
    }
    const QVariant user = ini.value(QStringLiteral("service/user"));
    if (user.isValid()) {
        const std::string name = textOf(user);
        if (!name.empty()) {
            Store &s = store();
            std::lock_guard<std::mutex> lock(s.mutex);
            s.serviceUser = name;
        }
    }
    return true;
}

// The user id of a user name, or of a decimal number; false when neither.
bool userIdOf(const std::string &name, uid_t *uid)
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd *found = nullptr;
    if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        *uid = found->pw_uid;
        return true;
    }
    char *end = nullptr;
    errno = 0;
    const unsigned long number = std::strtoul(name.c_str(), &end, 10);
    if (errno != 0 || end == name.c_str() || *end != '\0' || number != uid_t(number)
        || uid_t(number) == uid_t(-1))
        return false;
    *uid = uid_t(number);
    return true;
}

// Not writable by anyone but root, who owns it.
bool isRootsAlone(const struct stat &info)
{
    return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The system file is read on first use rather than at start-up, so that
// programs which never speak SNMP never touch it.
void loadSystemFileOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (SnmpSettings::isTrustedSystemFile(SnmpSettings::systemFile()))
            loadFile(QString::fromUtf8(SnmpSettings::systemFile()));
    });
}

} // namespace

const char *SnmpSettings::systemFile()
{
    return "/etc/xdg/qnzel/device.ini";
}

bool SnmpSettings::isTrustedSystemFile(const char *path)
{
    struct stat file
    {
    }, folder {};
    if (!path || ::lstat(path, &file) != 0 || !S_ISREG(file.st_mode) || !isRootsAlone(file))
        return false;
    const std::string text(path);
    const size_t slash = text.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "."
        : slash == 0                                      ? "/"
                                                          : text.substr(0, slash);
    return ::lstat(parent.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && isRootsAlone(folder);
}

std::string SnmpSettings::snmpCommunity()
{
    loadSystemFileOnce();
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.community;
}

bool SnmpSettings::setSnmpCommunity(const std::string &community)
{
    loadSystemFileOnce();
    if (community.size() > size_t(kSnmpMaxCommunity))
        return false;
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.community = community;
    return true;
}

std::string SnmpSettings::addressHashKey()
{
    loadSystemFileOnce();
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.hashKey;
}

bool SnmpSettings::setAddressHashKey(const std::string &key)
{
    loadSystemFileOnce();
    if (key.empty())
        return false;
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hashKey = key;
    return true;
}

std::string SnmpSettings::serviceUser()
{
    loadSystemFileOnce();
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.serviceUser;
}

bool SnmpSettings::setServiceUser(const std::string &user)
{
    loadSystemFileOnce();
    if (user.empty())
        return false;
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.serviceUser = user;
    return true;
}

bool SnmpSettings::isServiceOwner(uid_t uid)
{
    if (uid == 0)
        return true;
    uid_t service = 0;
    return userIdOf(serviceUser(), &service) && uid == service;
}

bool SnmpSettings::load(const QString &path)
{
    // After the system file, so that this file has the last word.
    loadSystemFileOnce();
    return loadFile(path);
}
