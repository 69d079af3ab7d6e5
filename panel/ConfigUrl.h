#pragma once

#include <QString>

#include <sys/types.h>

// The support address of the optional "config/config.ini" beside the
// program (group "http", key "url"). The status asks for it every second,
// so the file is read once and again only when it changes (another file,
// size or time), or when it comes or goes.
class ConfigUrl
{
public:
    // The address in the file; "" when the file or the key is missing.
    QString read(const QString &path);
    // How often a file was actually read (tests).
    int reads() const { return m_reads; }

    // One key of the group "http" of an INI file; "" when absent.
    static QString keyFromConfig(const QString &filePath, const QString &key);

private:
    struct Stamp
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const Stamp &other) const;
    };
    static Stamp stampOf(const QString &path);

    QString m_path;
    Stamp m_stamp;
    bool m_read = false;
    QString m_url;
    int m_reads = 0;
};
