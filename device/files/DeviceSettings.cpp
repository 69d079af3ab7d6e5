#include "files/DeviceSettings.h"
#include "files/IniText.h"
#include "net/SnmpBer.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What each key of the file may hold: a text that is not empty (an empty
// service user, community or hash key would be no setting at all) and at
// most `maxLength` bytes long.
struct KeyRule
{
    const char *iniKey;
    const char *defaultValue;
    size_t maxLength;
};

// In the order of DeviceSettings::Key.
// clang-format off
const KeyRule keyRules[] = {
    { "service/user",    "root",   SIZE_MAX },
    { "snmp/community",  "tamrex", size_t(kSnmpMaxCommunity) },
    { "address/hashKey", "qnz",    SIZE_MAX },
};
// clang-format on
constexpr size_t keyCount = sizeof keyRules / sizeof keyRules[0];

bool isValid(size_t key, const std::string &text)
{
    return !text.empty() && text.size() <= keyRules[key].maxLength;
}

struct Store
{
    Store()
    {
        for (size_t key = 0; key < keyCount; ++key)
            values[key] = keyRules[key].defaultValue;
    }
    std::mutex mutex;
    std::string values[keyCount];
};

Store &store()
{
    static Store instance;
    return instance;
}

// Takes `text` for `key` when it is valid.
bool storeValue(size_t key, const std::string &text)
{
    if (!isValid(key, text))
        return false;
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values[key] = text;
    return true;
}

bool loadFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
    for (size_t key = 0; key < keyCount; ++key) {
        const QVariant value = ini.value(QLatin1String(keyRules[key].iniKey));
        if (value.isValid())
            storeValue(key, IniText::settingsValueText(value));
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
// programs which never ask for these settings never touch it.
void loadSystemFileOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (DeviceSettings::isTrustedSystemFile(DeviceSettings::systemFile()))
            loadFile(QString::fromUtf8(DeviceSettings::systemFile()));
    });
}

} // namespace

const char *DeviceSettings::systemFile()
{
    return "/etc/xdg/qnzel/device.ini";
}

bool DeviceSettings::isTrustedSystemFile(const char *path)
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

std::string DeviceSettings::value(Key key)
{
    loadSystemFileOnce();
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.values[size_t(key)];
}

bool DeviceSettings::set(Key key, const std::string &text)
{
    loadSystemFileOnce();
    return storeValue(size_t(key), text);
}

std::string DeviceSettings::snmpCommunity()
{
    return value(Key::SnmpCommunity);
}

bool DeviceSettings::setSnmpCommunity(const std::string &community)
{
    return set(Key::SnmpCommunity, community);
}

std::string DeviceSettings::addressHashKey()
{
    return value(Key::AddressHashKey);
}

bool DeviceSettings::setAddressHashKey(const std::string &key)
{
    return set(Key::AddressHashKey, key);
}

std::string DeviceSettings::serviceUser()
{
    return value(Key::ServiceUser);
}

bool DeviceSettings::setServiceUser(const std::string &user)
{
    return set(Key::ServiceUser, user);
}

bool DeviceSettings::isServiceOwner(uid_t uid)
{
    if (uid == 0)
        return true;
    uid_t service = 0;
    return userIdOf(serviceUser(), &service) && uid == service;
}

bool DeviceSettings::isTrustedOwner(uid_t uid)
{
    // The service may run as a user of its own, which the panel must believe.
    return uid == ::geteuid() || isServiceOwner(uid);
}

bool DeviceSettings::load(const QString &path)
{
    // After the system file, so that this file has the last word.
    loadSystemFileOnce();
    return loadFile(path);
}
