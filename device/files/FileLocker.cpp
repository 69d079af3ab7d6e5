#include "files/FileLocker.h"

#include "files/DeviceSettings.h"
#include "files/HardenedOpen.h"
#include "files/TemporaryName.h"

#include <QDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLocker::FileLocker()
    : file(nullptr)
{
    std::memset(path, 0, sizeof path);
}

int FileLocker::lock(const char *lockPath, int mode)
{
    return acquire(lockPath, true, mode);
}

int FileLocker::tryLock(const char *lockPath, int mode)
{
    return acquire(lockPath, false, mode);
}

namespace {

// A lock file of root or of the service's user belongs to the suite's own
// programs (the service, a root tool beside it): never taken from them.
bool isSuiteOwner(uid_t uid)
{
    return DeviceSettings::isTrustedOwner(uid);
}

// A regular file with a second name is some other file linked at our path:
// any file a user may read and write can be linked anywhere, root's shared
// 0666 USB files too. It is never a lock of ours, whoever owns it. Only a
// file nobody else can open stays ours however many names it has: nobody
// else can have linked it there, nor hold its lock.
bool isLinkedHere(const struct stat &info)
{
    const bool privateToUs = info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    return S_ISREG(info.st_mode) && info.st_nlink > 1 && !privateToUs;
}

} // namespace

int FileLocker::lockOwn(const char *lockPath, bool wait, bool keepFile)
{
    const int rc = acquire(lockPath, wait, 0600, true);
    if (rc == 0)
        keep = keepFile;
    return rc;
}

int FileLocker::acquire(const char *lockPath, bool wait, int mode, bool own)
{
    // A second lock would lose the first file and its lock.
    if (!lockPath || file)
        return -1;
    const size_t length = std::strlen(lockPath);
    if (length == 0 || length >= sizeof path)
        return -1;
    std::memset(path, 0, sizeof path);
    std::memcpy(path, lockPath, length);
    if (own)
        return acquireOwn(wait);

    // unlock removes the file while it still holds the lock. Whoever waited on
    // the removed file, or opened it just before, then holds a lock on a file
    // nobody else will open: so after each flock the path must still name the
    // file we locked, or we start again on the file that is there now.
    for (;;) {
        const int fd = openSharedFile(path, O_RDWR | O_APPEND, mode);
        if (fd < 0)
            return -1;
        const int rc = lockAndCheck(fd, wait);
        if (rc <= 0)
            return rc;
    }
}

int FileLocker::lockAndCheck(int fd, bool wait)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    struct stat locked
    {
    }, named {};
    if (::fstat(fd, &locked) == 0 && ::lstat(path, &named) == 0 && sameFile(locked, named)) {
        file = ::fdopen(fd, "ab+");
        if (!file) {
            ::close(fd);
            return -1;
        }
        return 0;
    }
    ::close(fd);
    return 1;
}

namespace {

// A new lock file of ours beside `path`, already locked (nobody else knows
// its name yet): its descriptor and name, or -1.
int freshLockFile(const char *path, std::string *name)
{
    *name = std::string(path) + TemporaryName::mark(TemporaryName::Kind::Lock)
        + TemporaryName::randomPart;
    const int fd = ::mkostemp(&(*name)[0], O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fchmod(fd, 0600) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::unlink(name->c_str());
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

int FileLocker::acquireOwn(bool wait)
{
    // Another user may plant anything at the path, and again each time we
    // take it away. So our file is made under a fresh name and put at the
    // path in one step: linked where nothing is, exchanged with what another
    // user put there, never created through the path itself.
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct stat opened
        {
        };
        int fd;
        do {
            fd = ::open(path, O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        } while (fd < 0 && errno == EINTR);
        const bool missing = fd < 0 && errno == ENOENT;
        if (fd >= 0 && ::fstat(fd, &opened) != 0)
            opened.st_mode = 0;
        if (fd >= 0 && S_ISREG(opened.st_mode) && !isLinkedHere(opened)) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            const bool mine = opened.st_uid == ::geteuid();
            if (isSuiteOwner(opened.st_uid) && !(mine && (opened.st_mode & 077) != 0)) {
                const int rc = lockAndCheck(fd, wait);
                if (rc <= 0)
                    return rc;
                continue;
            }
            ::close(fd);
            // One of ours that others could open while it was (an older
            // run's) 0666: not a lock of our own. Removed and made afresh.
            if (mine) {
                ::unlink(path);
                continue;
            }
        } else {
            // Not a lock file: another user's, or any file linked here, is
            // taken back below (only the name goes, the file stays as it
            // is); ours (or root's, or the service's) is not ours to remove.
            const int error = fd >= 0 ? EINVAL : errno;
            if (fd >= 0)
                ::close(fd);
            struct stat there
            {
            };
            if (!missing && ::lstat(path, &there) != 0)
                continue; // gone since: look again
            if (!missing
                && ((isSuiteOwner(there.st_uid) && !isLinkedHere(there))
                    || (fd < 0 && error != ELOOP && error != EISDIR && error != ENXIO
                        && error != EACCES && error != EPERM))) {
                errno = error;
                return -1;
            }
        }

        std::string fresh;
        const int ours = freshLockFile(path, &fresh);
        if (ours < 0)
            return -1;
        if (missing) {
            // Nothing there: ours goes in unless something came first.
            const bool linked = ::link(fresh.c_str(), path) == 0;
            ::unlink(fresh.c_str());
            if (linked && lockAndCheck(ours, wait) == 0)
                return 0;
            if (!linked)
                ::close(ours);
            continue;
        }
        // Another user's thing: exchanged for ours in one step, so that no
        // moment finds the path free for them to take again.
        if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, path, RENAME_EXCHANGE) != 0) {
            const int error = errno;
            ::unlink(fresh.c_str());
            ::close(ours);
            // A file system without the exchange: take the path back the
            // plain way and try again.
            const bool noExchange = error == EINVAL || error == ENOSYS;
            if (noExchange && reclaimPath(path))
                continue;
            errno = noExchange ? EPERM : error;
            return -1;
        }
        struct stat out
        {
        };
        if (::lstat(fresh.c_str(), &out) == 0 && S_ISREG(out.st_mode) && isSuiteOwner(out.st_uid)
            && !isLinkedHere(out)) {
            // A lock of the suite's came in between: it stays, ours goes.
            ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, path, RENAME_EXCHANGE);
            ::unlink(fresh.c_str());
            ::close(ours);
            continue;
        }
        if (S_ISDIR(out.st_mode) ? ::rmdir(fresh.c_str()) != 0 : ::unlink(fresh.c_str()) != 0)
            qDebug().noquote() << "[FileLocker] left another user's" << fresh.c_str();
        if (lockAndCheck(ours, wait) == 0)
            return 0;
    }
    errno = EPERM;
    return -1;
}

int FileLocker::unlock()
{
    if (!file)
        return 0;
    // Remove the file before the lock goes: a waiter that wakes on it then
    // sees that the path no longer names it and opens the path afresh.
    struct stat locked
    {
    }, named {};
    if (!keep && ::fstat(::fileno(file), &locked) == 0 && ::lstat(path, &named) == 0
        && sameFile(locked, named))
        ::unlink(path);
    ::flock(::fileno(file), LOCK_UN);
    ::fclose(file);
    file = nullptr;
    keep = false;
    return 0;
}
