/*
 * Keeps the SNMP community in one process-wide, mutex-guarded store that starts with a built-in
 * default. A file replaces it only with a usable value, and the system file is considered once,
 * before whichever public call comes first does its own work. Callers get a copy, so none holds a
 * reference into the store.
 */
#include "net/SnmpSettings.h"

#include "files/DeviceSettings.h"
#include "files/IniText.h"
#include "net/SnmpBer.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <mutex>

namespace {

const char kDefaultCommunity[] = "tamrex";

struct Store
{
    std::mutex mutex;
    std::string community = kDefaultCommunity;
};

Store &store()
{
    // Initialised once even when several threads arrive together, as C++11 guarantees for a local
    // static.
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
        const std::string community = IniText::settingsValueText(value);
        // An empty or overlong value is skipped, yet the load still counts as successful.
        if (!community.empty() && community.size() <= size_t(kSnmpMaxCommunity)) {
            Store &s = store();
            std::lock_guard<std::mutex> lock(s.mutex);
            s.community = community;
        }
    }
    return true;
}

// The system file is read on first use rather than at start-up, so that
// programs which never speak SNMP never touch it.
void loadSystemFileOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (DeviceSettings::isTrustedSystemFile(DeviceSettings::systemFile()))
            loadFile(QString::fromUtf8(DeviceSettings::systemFile()));
    });
}

} // namespace

std::string SnmpSettings::snmpCommunity()
{
    loadSystemFileOnce();
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.community;
}

bool SnmpSettings::setSnmpCommunity(const std::string &community)
{
    // Without this, the first later read could load the system file over the value set here.
    loadSystemFileOnce();
    if (community.size() > size_t(kSnmpMaxCommunity))
        return false;
    Store &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.community = community;
    return true;
}

bool SnmpSettings::load(const QString &path)
{
    // After the system file, so that this file has the last word.
    loadSystemFileOnce();
    return loadFile(path);
}
