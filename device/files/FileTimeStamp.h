#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The local time as the suite writes it into a file or folder name, in
// `format`: always in plain digits. Qt 5 writes a time in the system
// locale's digits (Arabic-Indic on an Arabic desktop), which a Latin-1
// path, a file URL or a name pattern cannot take.
inline QString fileTimeStamp(const QString &format)
{
    return QLocale::c().toString(QDateTime::currentDateTime(), format);
}
