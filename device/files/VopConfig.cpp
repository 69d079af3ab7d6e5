/*
 * Reads or stores one key through a QSettings object made afresh for each call, so no settings
 * object is shared between calls.
 */
#include "files/VopConfig.h"

#include <QSettings>

const char *const vop_config_file = "/usr/share/pvzelvop/config/pvzelvop.xml";

int vopConfigValue(const QString &key, QString &value, const QString &defaultValue, bool write)
{
    QSettings settings(QString::fromLatin1(vop_config_file), QSettings::NativeFormat);
    if (write) {
        settings.setValue(key, value);
        settings.sync();
    } else {
        value = settings.value(key, defaultValue).toString();
    }
    return 1;
}
