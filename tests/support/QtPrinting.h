#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest prints a failed QString comparison as readable text, and a
// string list one entry per line, instead of their bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << "{";
    for (const QString &text : list)
        *out << "\n  \"" << text.toStdString() << '"';
    *out << (list.isEmpty() ? "}" : "\n}");
}
