#pragma once

#include <QMap>
#include <QString>

// A small state file in /tmp that other programs share: keys of the general
// section in the INI form of Qt's settings class. It is opened without
// following symlinks, read with a size cap and parsed for plain values only
// (never a serialised variant), and written in place with mode 0666 set on
// the descriptor, so that whichever program created it, the other can still
// rewrite it. A file of another owner keeps its mode and is never cut.
class IniStateFile
{
public:
    using Values = QMap<QString, QString>;

    // Larger files are not ours: nothing in them is trusted.
    static constexpr int maxSize = 4096;

    explicit IniStateFile(const char *filePath);

    // The keys of the general section; empty when the file is missing,
    // unreadable or too large.
    Values read() const;
    QString value(const QString &key) const { return read().value(key); }
    int intValue(const QString &key) const;

    // Replaces the whole content with these keys; false when it cannot.
    bool write(const Values &values) const;
    // Removes every key (the file stays, empty).
    bool clear() const;

    // The INI forms, public for their tests.
    static QByteArray format(const Values &values);
    static Values parse(const QByteArray &text);

private:
    const char *path;
};
