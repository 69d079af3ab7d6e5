#include "files/FileLocker.h"

#include "files/HardenedOpen.h"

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

int FileLocker::acquire(const char *lockPath, bool wait, int mode)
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
    for (;;) {
        const int fd = openSharedFile(path, O_RDWR | O_APPEND, mode);
        if (fd < 0)
            return -1;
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
    if (::fstat(::fileno(file), &locked) == 0 && ::lstat(path, &named) == 0
        && sameFile(locked, named))
        ::unlink(path);
    ::flock(::fileno(file), LOCK_UN);
    ::fclose(file);
    file = nullptr;
    return 0;
}
