#include "files/HardenedOpen.h"

#include <cerrno>
#include <fcntl.h>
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
    const int rc = S_ISDIR(info.st_mode) ? ::rmdir(path) : ::unlink(path);
    return rc == 0 || errno == ENOENT;
}
