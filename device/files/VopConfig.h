#pragma once

#include <QString>

// The optional settings file of the panel's installation, in INI form despite
// its name. With `write` set, stores `value` under `key`; otherwise sets
// `value` to the stored one, or to `defaultValue`. Returns 1.
int vopConfigValue(const QString &key, QString &value, const QString &defaultValue, bool write);

extern const char *const vop_config_file;
