#include "files/HardenedOpen.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens without following symlinks and keeps the descriptor only for a
// regular file of one link: a hard link planted at our path would make us
// read, write or lock someone else's file under our name. `info` receives
// its status. A file it creates starts with `createMode` (less the umask).
int openRegular(const char *path, int flags, struct stat *info, mode_t createMode = 0666)
{
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    int fd;
    do {
        fd = ::open(path, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, createMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    if (::fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // (No link at all is a file removed since we opened it: the lock files
    // come and go, and FileLocker looks again after taking the lock.)
    if (info->st_nlink > 1) {
        ::close(fd);
        errno = EMLINK;
        return -1;
    }
    // O_NONBLOCK only kept a planted FIFO from blocking the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

int openSharedFile(const char *path, int flags, int mode, struct stat *opened)
{
    struct stat info
    {
    };
    // A private file is private from its first moment, not after a chmod.
    const mode_t createMode = mode >= 0 ? static_cast<mode_t>(mode) : 0666;
    const int fd = openRegular(path, flags | O_CREAT, &info, createMode);
    if (fd < 0)
        return -1;
    if (opened)
        *opened = info;
    // Only the owner may change the mode; a file someone else created keeps
    // the mode its creator gave it, which is good enough to share it.
    if (mode >= 0 && (info.st_mode & 07777) != static_cast<mode_t>(mode)
        && info.st_uid == ::geteuid())
        ::fchmod(fd, static_cast<mode_t>(mode));
    return fd;
}

int openSharedFileForReading(const char *path)
{
    struct stat info
    {
    };
    return openRegular(path, O_RDONLY, &info);
}

std::string besideName(const char *path, const char *mark)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6];
    if (!path || !mark || ::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        return std::string();
    std::string name = std::string(path) + mark;
    for (unsigned char byte : bytes)
        name += letters[byte % (sizeof letters - 1)];
    return name;
}

namespace {

// Renames another user's folder at `path` to a fresh name beside it. In
// sticky /tmp only root may; the folder's owner finds it there, whole.
bool moveAside(const char *path)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string aside = besideName(path, ".aside.");
        if (aside.empty())
            return false;
        if (::renameat2(AT_FDCWD, path, AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0
            || errno == ENOENT)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

bool reclaimPath(const char *path)
{
    struct stat info
    {
    };
    if (!path || ::lstat(path, &info) != 0)
        return path && errno == ENOENT;
    if (info.st_uid == ::geteuid())
        return true;
    // unlink and rmdir remove the name itself, never what a link names.
    if (!S_ISDIR(info.st_mode))
        return ::unlink(path) == 0 || errno == ENOENT;
    if (::rmdir(path) == 0 || errno == ENOENT)
        return true;
    return (errno == ENOTEMPTY || errno == EEXIST) && moveAside(path);
}

bool renameIntoPlace(const char *from, const char *path)
{
    if (!from || !path) {
        errno = EINVAL;
        return false;
    }
    // Another user may make a folder at the path again and again; every
    // rename that meets one puts it aside, and the next one wins.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::rename(from, path) == 0)
            return true;
        if (errno != EISDIR && errno != ENOTEMPTY && errno != EEXIST)
            return false;
        struct stat info
        {
        };
        if (::lstat(path, &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        if (info.st_uid == ::geteuid() || !reclaimPath(path)) {
            errno = EISDIR;
            return false;
        }
    }
    errno = EISDIR;
    return false;
}
