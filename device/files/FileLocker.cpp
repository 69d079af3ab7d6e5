#include "files/FileLocker.h"

#include "files/HardenedOpen.h"
#include "net/SnmpSettings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    return uid == ::geteuid() || SnmpSettings::isServiceOwner(uid);
}

bool isSuiteFile(const char *path)
{
    struct stat info
    {
    };
    return ::lstat(path, &info) == 0 && isSuiteOwner(info.st_uid);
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

    // unlock removes the file while it still holds the lock. Whoever waited on
    // the removed file, or opened it just before, then holds a lock on a file
    // nobody else will open: so after each flock the path must still name the
    // file we locked, or we start again on the file that is there now.
    for (int foreign = 0;;) {
        if (own && !isSuiteFile(path) && !reclaimPath(path))
            return -1;
        struct stat opened
        {
        };
        const int fd = openSharedFile(path, O_RDWR | O_APPEND, mode, &opened);
        if (fd < 0)
            return -1;
        // Someone else's file that appeared since, or one of ours that others
        // could open while it was (an older run's) 0666: not a lock of our
        // own. Ours is removed and made afresh.
        const bool mine = opened.st_uid == ::geteuid();
        if (own && (!isSuiteOwner(opened.st_uid) || (mine && (opened.st_mode & 077) != 0))) {
            ::close(fd);
            if (mine)
                ::unlink(path);
            if (++foreign > 3) {
                errno = EPERM;
                return -1;
            }
            continue;
        }
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd);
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
    }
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
