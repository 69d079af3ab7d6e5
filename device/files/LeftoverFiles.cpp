#include "files/LeftoverFiles.h"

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

// What mkostemp, mkdtemp, QTemporaryFile and besideName put in place of
// TemporaryName::randomPart.
const QString randomPart = QStringLiteral("[A-Za-z0-9]{%1}").arg(TemporaryName::randomLength);

// What a writer of `kind` makes under its temporary name.
mode_t typeOf(TemporaryName::Kind kind)
{
    switch (kind) {
    case TemporaryName::Kind::ScanFolder:
        return S_IFDIR;
    case TemporaryName::Kind::Socket:
        return S_IFSOCK;
    case TemporaryName::Kind::Save:
    case TemporaryName::Kind::Lock:
        break;
    }
    return S_IFREG;
}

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

// Whether `seen` is what a writer of this user leaves: of the `type` it
// makes, this user's own, a regular file or socket of one link (a second
// link is somebody's name for the same file) or a folder only this user can
// enter.
bool isOwnLeftover(const struct stat &seen, mode_t type)
{
    if ((seen.st_mode & S_IFMT) != type || seen.st_uid != ::geteuid())
        return false;
    return type == S_IFDIR ? (seen.st_mode & 077) == 0 : seen.st_nlink == 1;
}

// `name` in `folder`, opened without following a link, when it is still the
// file or folder `seen` and its writer no longer holds it; -1 otherwise.
int openUnheld(int folder, const char *name, const struct stat &seen)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY
        | (S_ISDIR(seen.st_mode) ? O_DIRECTORY : 0);
    const int fd = ::openat(folder, name, flags);
    if (fd < 0)
        return -1;
    struct stat opened
    {
    };
    // A shared lock is refused while the writer holds its own.
    if (::fstat(fd, &opened) != 0 || !sameFile(seen, opened)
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

// The files in the folder open on `folder`; a folder in it stays, and with
// it the folder itself.
void removeFilesIn(int folder)
{
    // unlinkat takes a link itself, never what it leads to.
    for (const QByteArray &file : entriesOf(folder)) {
        struct stat info
        {
        };
        if (::fstatat(folder, file.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
            && !S_ISDIR(info.st_mode))
            ::unlinkat(folder, file.constData(), 0);
    }
}

// Removes `name` from `folder` when it is this user's leftover of `type`;
// whether it went. Everything is looked at and removed relative to the
// folder's descriptor, so a link planted on the way sends nothing elsewhere.
bool removeLeftover(int folder, const char *name, mode_t type)
{
    struct stat seen
    {
    };
    if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnLeftover(seen, type))
        return false;
    // A socket cannot be opened, and so not held: see the class.
    int fd = -1;
    if (type != S_IFSOCK) {
        fd = openUnheld(folder, name, seen);
        if (fd < 0)
            return false;
        if (type == S_IFDIR)
            removeFilesIn(fd);
    }
    const bool removed = stillThere(folder, name, seen)
        && ::unlinkat(folder, name, type == S_IFDIR ? AT_REMOVEDIR : 0) == 0;
    if (fd >= 0)
        ::close(fd);
    return removed;
}

} // namespace

int LeftoverFiles::hold(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

int LeftoverFiles::remove(
    const QByteArray &folder, const QString &stem, TemporaryName::Kind kind, const QString &suffix)
{
    const QRegularExpression pattern(
        QStringLiteral("^(?:%1)%2%3%4$")
            .arg(stem, QRegularExpression::escape(QLatin1String(TemporaryName::mark(kind))),
                randomPart, QRegularExpression::escape(suffix)));
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    int removed = 0;
    for (const QByteArray &name : entriesOf(dir)) {
        if (pattern.match(QFile::decodeName(name)).hasMatch()
            && removeLeftover(dir, name.constData(), typeOf(kind))) {
            qDebug() << "[LeftoverFiles] removed what a killed writer left:" << name;
            ++removed;
        }
    }
    ::close(dir);
    return removed;
}

int LeftoverFiles::removeTemporaries(
    const QString &folder, const QString &base, const QString &suffix)
{
    return remove(QFile::encodeName(folder), QStringLiteral("\\.(?:%1)").arg(base),
        TemporaryName::Kind::Save, suffix);
}

int LeftoverFiles::removeScanFolders(const QString &parent)
{
    return remove(QFile::encodeName(parent),
        QStringLiteral("tmpscan_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{3}"),
        TemporaryName::Kind::ScanFolder);
}

int LeftoverFiles::removeBeside(const char *path, TemporaryName::Kind kind)
{
    if (!path || !*path)
        return 0;
    const QByteArray full(path);
    const int slash = full.lastIndexOf('/');
    QByteArray folder = full.left(slash);
    if (slash <= 0)
        folder = slash == 0 ? "/" : ".";
    return remove(folder, QRegularExpression::escape(QFile::decodeName(full.mid(slash + 1))), kind);
}
