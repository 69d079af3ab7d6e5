#include "ConfigUrl.h"

#include <QFile>
#include <QSettings>

#include <sys/stat.h>

bool ConfigUrl::Stamp::operator==(const Stamp &other) const
{
    return exists == other.exists && device == other.device && inode == other.inode
        && size == other.size && modifiedNs == other.modifiedNs;
}

ConfigUrl::Stamp ConfigUrl::stampOf(const QString &path)
{
    Stamp stamp;
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs
        = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return stamp;
}

QString ConfigUrl::read(const QString &path)
{
    const Stamp stamp = stampOf(path);
    if (m_read && path == m_path && stamp == m_stamp)
        return m_url;
    m_path = path;
    m_stamp = stamp;
    m_read = true;
    m_url = stamp.exists ? keyFromConfig(path, QStringLiteral("url")) : QString();
    if (stamp.exists)
        ++m_reads;
    return m_url;
}

QString ConfigUrl::keyFromConfig(const QString &filePath, const QString &key)
{
    QSettings file(filePath, QSettings::IniFormat);
    return file.value(QStringLiteral("http/") + key).toString();
}
