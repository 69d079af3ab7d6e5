#include "scan/LeftoverFiles.h"

#include "files/HardenedOpen.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What QTemporaryFile and mkdtemp put in place of "XXXXXX".
const QString randomPart = QStringLiteral("[A-Za-z0-9]{6}");

// A folder's entries, read from its own descriptor.
QList<QByteArray> entriesOf(int folder)
{
    QList<QByteArray> names;
    const int fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return names;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

// `name` in `folder`, opened without following a link, when it is this
// user's own regular file of one link (`type` S_IFREG) or folder only this
// user can enter (S_IFDIR) and nobody holds it; -1 otherwise. `seen` gets
// its status.
int openLeftover(int folder, const char *name, mode_t type, struct stat *seen)
{
    if (::fstatat(folder, name, seen, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if ((seen->st_mode & S_IFMT) != type || seen->st_uid != ::geteuid())
        return -1;
    if (type == S_IFREG ? seen->st_nlink != 1 : (seen->st_mode & 077) != 0)
        return -1;
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY
        | (type == S_IFDIR ? O_DIRECTORY : 0);
    const int fd = ::openat(folder, name, flags);
    if (fd < 0)
        return -1;
    struct stat opened
    {
    };
    // A shared lock is refused while the writer holds its own.
    if (::fstat(fd, &opened) != 0 || !sameFile(*seen, opened)
        || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether `name` in `folder` is still the file `seen`.
bool stillThere(int folder, const char *name, const struct stat &seen)
{
    struct stat now
    {
    };
    return ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(seen, now);
}

int openFolder(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

int LeftoverFiles::hold(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

int LeftoverFiles::removeTemporaries(
    const QString &folder, const QString &base, const QString &suffix)
{
    const QRegularExpression pattern(
        QStringLiteral("^\\.(?:%1)\\.%2%3$")
            .arg(base, randomPart, QRegularExpression::escape(suffix)));
    const int dir = openFolder(folder);
    if (dir < 0)
        return 0;
    int removed = 0;
    for (const QByteArray &name : entriesOf(dir)) {
        if (!pattern.match(QFile::decodeName(name)).hasMatch())
            continue;
        struct stat seen
        {
        };
        const int fd = openLeftover(dir, name.constData(), S_IFREG, &seen);
        if (fd < 0)
            continue;
        if (stillThere(dir, name.constData(), seen) && ::unlinkat(dir, name.constData(), 0) == 0) {
            qDebug() << "[LeftoverFiles] removed what a killed save left:" << name;
            ++removed;
        }
        ::close(fd);
    }
    ::close(dir);
    return removed;
}

int LeftoverFiles::removeScanFolders(const QString &parent)
{
    static const QRegularExpression pattern(
        QStringLiteral("^tmpscan_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{3}_")
        + randomPart + QLatin1Char('$'));
    const int dir = openFolder(parent);
    if (dir < 0)
        return 0;
    int removed = 0;
    for (const QByteArray &name : entriesOf(dir)) {
        if (!pattern.match(QFile::decodeName(name)).hasMatch())
            continue;
        struct stat seen
        {
        };
        const int folder = openLeftover(dir, name.constData(), S_IFDIR, &seen);
        if (folder < 0)
            continue;
        // Its files only: unlinkat takes a link itself, never what it leads to.
        for (const QByteArray &file : entriesOf(folder)) {
            struct stat info
            {
            };
            if (::fstatat(folder, file.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                && !S_ISDIR(info.st_mode))
                ::unlinkat(folder, file.constData(), 0);
        }
        if (stillThere(dir, name.constData(), seen)
            && ::unlinkat(dir, name.constData(), AT_REMOVEDIR) == 0) {
            qDebug() << "[LeftoverFiles] removed the scan folder an earlier run left:" << name;
            ++removed;
        }
        ::close(folder);
    }
    ::close(dir);
    return removed;
}
