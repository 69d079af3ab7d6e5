#pragma once

#include "files/IniText.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A state file in /tmp that one program writes and others read: key paths
// ("printer/info/Office/printer/name") in the INI form of Qt's settings
// class, which reads these files as they are.
//
// Trust: a file is believed only when it is a regular file, owned by this
// program's user, by root or by the service's user (DeviceSettings), and
// writable by nobody else; any other file
// reads as empty, and the owner replaces it (claim, or simply its next
// write). A write never goes through the path: a new file of ours gets its
// mode (0644) and its content, then is renamed into place, so a reader sees
// the old file or the new one, whole, and a planted symlink is replaced, not
// followed.
class SettingsFile
{
public:
    using Keys = QMap<QString, QString>; // key path -> value text

    // A larger file is not read. 1000 queues with the longest names CUPS
    // takes, written in escapes, make some 42 MB of status file; ordinary
    // ones about 1 KiB a queue.
    static constexpr int maxSize = 64 << 20;
    // Readable by everyone, writable by the owner.
    static constexpr int mode = 0644;

    explicit SettingsFile(const char *path, IniText::Codec codec = IniText::Codec::Latin1);

    // How a read ended.
    enum class ReadResult {
        Read, // whole
        Missing,
        NotTrusted, // not a file of ours: read as empty, replaced by the next write
        Unreadable, // ours, but too large or failing: not read whole
    };

    // Every key of the file; empty when it is missing, too large, failing or
    // not trusted.
    Keys read() const;
    // The keys a read-modify-write starts from: false (and `keys` empty)
    // when the file is ours but cannot be read whole, so a write would drop
    // the records it could not read; the caller then writes nothing.
    bool readForUpdate(Keys *keys) const;
    // Replaces the file by one that holds exactly `keys`; false when it cannot.
    bool write(const Keys &keys) const;
    // Whether the file exists and passes the trust check (whatever its size).
    bool isTrusted() const;
    // The owner's check at start: a file that fails the trust check is
    // replaced by an empty one; a file of ours is kept even when it cannot
    // be read. True when the path now is missing or trusted.
    bool claim() const;
    // Removes the temporary files that a writer killed between writing and
    // renaming left beside the path ("<path>.qnzel-save-XXXXXX"), as
    // LeftoverFiles removes them: only regular files of this program's user
    // with one link that no writer holds, and never through a link. The
    // number removed.
    int removeLeftovers() const;

    static QByteArray format(const Keys &keys, IniText::Codec codec);
    static Keys parse(const QByteArray &text, IniText::Codec codec);

    // The names of the groups right below `prefix` (which ends in '/'), in
    // the sorted order Qt's settings class lists them.
    static QStringList childGroups(const Keys &keys, const QString &prefix);
    // Removes the key `group` and every key below it.
    static void removeGroup(Keys &keys, const QString &group);

    // Values as Qt's settings class converts them.
    static bool flag(const QString &text);
    static qlonglong number(const QString &text);
    static QString text(bool value);

private:
    const char *path;
    IniText::Codec codec;
};
