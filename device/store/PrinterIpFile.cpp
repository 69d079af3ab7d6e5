/*
 * Keeps one record per print queue as plain keys under a common prefix, so each call loads the
 * whole file into a map and looks at the keys of the queues it needs. The two updating methods
 * hold one process-wide mutex from the read to the write, change keys in the map and write the
 * whole map back. The lookups take no lock: a write replaces the file by renaming, so they see the
 * old state or the new one. A queue counts as registered when its "name" key exists, whatever else
 * is there.
 */
#include "store/PrinterIpFile.h"

#include "files/UIConfig.h"
#include "store/SettingsFile.h"
#include "store/StatusFile.h"

#include <QDebug>

namespace {

using Keys = SettingsFile::Keys;

SettingsFile addressFile()
{
    // Reads and writes must agree on the codec, so it is chosen here once; SettingsFile would
    // otherwise take Latin1.
    return SettingsFile(UIConfig::print_ipinfo_file, IniText::Codec::Utf8);
}

QString group(const QString &name)
{
    // The closing slash belongs to the prefix: without it the keys of "Office" would also match
    // those of "Office2".
    return QLatin1String(printerIpKey) + name + QLatin1Char('/');
}

// A key that is absent gives an empty text, and an absent flag gives false. The keys printerName,
// vopflag and vopnotice have no place in PrinterIpInfo and are not carried over.
PrinterIpInfo entryAt(const Keys &keys, const QString &prefix)
{
    PrinterIpInfo info;
    info.name = keys.value(prefix + QLatin1String("name"));
    info.ip = keys.value(prefix + QLatin1String("ip"));
    info.deviceUri = keys.value(prefix + QLatin1String("deviceUri"));
    info.makeAndModel = keys.value(prefix + QLatin1String("makeAndModel"));
    info.snStr = keys.value(prefix + QLatin1String("snStr"));
    info.macStr = keys.value(prefix + QLatin1String("macStr"));
    info.flag = SettingsFile::flag(keys.value(prefix + QLatin1String("flag")));
    return info;
}

} // namespace

std::mutex &PrinterIpFile::mutex()
{
    static std::mutex instance;
    return instance;
}

bool PrinterIpFile::entry(const QString &name, PrinterIpInfo *info) const
{
    const Keys keys = addressFile().read();
    const QString prefix = group(name);
    // On false, *info stays as the caller left it. A null info merely asks whether the entry
    // exists.
    if (!keys.contains(prefix + QLatin1String("name")))
        return false;
    if (info)
        *info = entryAt(keys, prefix);
    return true;
}

bool PrinterIpFile::entryWithAddress(
    const QString &name, const QString &address, PrinterIpInfo *info) const
{
    // An entry without an ip key reads as "", so an empty address would match it.
    if (address.isEmpty())
        return false;
    const Keys keys = addressFile().read();
    const QString top = QLatin1String(printerIpKey);
    for (const QString &other : SettingsFile::childGroups(keys, top)) {
        const QString prefix = group(other);
        if (other == name || !keys.contains(prefix + QLatin1String("name"))
            || keys.value(prefix + QLatin1String("ip")) != address)
            continue;
        if (info)
            *info = entryAt(keys, prefix);
        return true;
    }
    return false;
}

bool PrinterIpFile::store(const QString &name, const PrinterIpInfo &info, bool copy) const
{
    // The mutex is not recursive: a caller that already holds mutex() must not call this.
    std::lock_guard<std::mutex> lock(mutex());
    const SettingsFile file = addressFile();
    Keys keys;
    if (!file.readForUpdate(&keys)) {
        qDebug() << "[PrinterIpFile] the address file cannot be read whole: entry of" << name
                 << "not written";
        return false;
    }
    const QString prefix = group(name);
    // The name comes from the argument, not from info.name, so an entry copied from another queue
    // is still filed under its own name. The keys vopflag and vopnotice are left alone and survive
    // a new registration.
    keys[prefix + QLatin1String("name")] = name;
    keys[prefix + QLatin1String("ip")] = info.ip;
    if (copy)
        keys[prefix + QLatin1String("printerName")] = name;
    keys[prefix + QLatin1String("deviceUri")] = info.deviceUri;
    keys[prefix + QLatin1String("makeAndModel")] = info.makeAndModel;
    keys[prefix + QLatin1String("flag")] = SettingsFile::text(false);
    keys[prefix + QLatin1String("snStr")] = info.snStr;
    keys[prefix + QLatin1String("macStr")] = info.macStr;
    return file.write(keys);
}

// Returns whether the address differed from the stored one. Example: vopflag is true, the file
// holds A and the call brings B without forced: ip becomes B, vopflag false, vopnotice true. The
// next forced call with B returns false, sets *notice to true, clears vopnotice and arms the queue
// again.
bool PrinterIpFile::updateFlags(
    const QString &name, const QString &address, bool forced, bool *notice, bool last) const
{
    std::lock_guard<std::mutex> lock(mutex());
    const SettingsFile file = addressFile();
    Keys keys;
    if (!file.readForUpdate(&keys)) {
        qDebug() << "[PrinterIpFile] the address file cannot be read whole: flags of" << name
                 << "not written";
        return false;
    }
    const QString prefix = group(name);
    if (!keys.contains(prefix + QLatin1String("name")))
        return false;
    const QString ipKey = prefix + QLatin1String("ip");
    const QString flagKey = prefix + QLatin1String("vopflag");
    const QString noticeKey = prefix + QLatin1String("vopnotice");
    // Forced arms the queue before the addresses are compared, so a change found by this very
    // request is already reported in its *notice.
    bool armed = SettingsFile::flag(keys.value(flagKey)) || forced;
    bool noticed = SettingsFile::flag(keys.value(noticeKey));
    bool changed = false;
    if (keys.value(ipKey) != address) {
        keys[ipKey] = address;
        if (armed) {
            armed = false;
            noticed = true;
        }
        changed = true;
    }
    if (notice)
        *notice = noticed;
    // The news is delivered once, to the panel's request.
    if (forced)
        noticed = false;
    // Disarming comes after the comparison, so a last call can still record a change.
    if (last)
        armed = false;
    keys[flagKey] = SettingsFile::text(armed);
    keys[noticeKey] = SettingsFile::text(noticed);
    if (!file.write(keys))
        qDebug() << "[PrinterIpFile] flags of" << name << "not written";
    // True even when the write failed; the file then keeps the old address, and the next call
    // finds the change again.
    return changed;
}

QString PrinterIpFile::storedAddress(const QString &name)
{
    qDebug() << "print_ipinfo_file : " << UIConfig::print_ipinfo_file;
    const Keys keys = addressFile().read();
    const QString prefix = group(name);
    return keys.contains(prefix + QLatin1String("name")) ? keys.value(prefix + QLatin1String("ip"))
                                                         : QString();
}
