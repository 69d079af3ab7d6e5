#include "files/DeviceSettings.h"
#include "files/IniText.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kDefaultHashKey[] = "qnz";
const char kDefaultServiceUser[] = "root";

struct Store
{
    std::mutex mutex;
    std::string hashKey = kDefaultHashKey;
    std::string serviceUser = kDefaultServiceUser;
};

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
    const QVariant key = ini.value(QStringLiteral("address/hashKey"));
    if (key.isValid()) {
        const std::string hashKey = IniText::settingsValueText(key);
        if (!hashKey.empty()) {
            Store &s = store();
            std::lock_guard<std::mutex> lock(s.mutex);
            s.hashKey = hashKey;
        }
    }
    const QVariant user = ini.value(QStringLiteral("service/user"));
    if (user.isValid()) {
        const std::string name = IniText::settingsValueText(user);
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

std::string DeviceSettings::addressHashKey()
{
    loadSystemFileOnce();
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.hashKey;
}

bool DeviceSettings::setAddressHashKey(const std::string &key)
{
    loadSystemFileOnce();
    if (key.empty())
        return false;
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hashKey = key;
    return true;
}

std::string DeviceSettings::serviceUser()
{
    loadSystemFileOnce();
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.serviceUser;
}

bool DeviceSettings::setServiceUser(const std::string &user)
{
    loadSystemFileOnce();
    if (user.empty())
        return false;
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.serviceUser = user;
    return true;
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
