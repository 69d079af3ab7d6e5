#pragma once

#include <cstdio>

// An exclusive flock on a lock file, the building block of every exclusion
// between the panel, the status service and their threads. The lock belongs
// to the open file, so two FileLocker objects exclude each other even within
// one process. One lock per object at a time; an object is used by one thread
// at a time.
//
// A lock still held when the object goes away is released only when the
// process closes its files (the single-instance locks rely on that).
class FileLocker
{
public:
    FileLocker();

    // Waits for the exclusive lock on `path`, creating the file with `mode`
    // (0666: shared by both programs; a per-user lock is 0600). 0 on success,
    // -1 on failure.
    int lock(const char *path, int mode = 0666);
    // As lock, but fails at once with -1 when another holder has the lock.
    int tryLock(const char *path, int mode = 0666);
    // A lock of this program's own that no other user can open, and so never
    // hold (mode 0600): another user's file or folder at the path (not
    // root's, not the service user's), and a file of anyone's linked there
    // under a second name, is taken back where we may (root in sticky /tmp;
    // the linked file itself stays as it is), even from a user who plants it
    // again and again, else -1 at once with errno EPERM, never a wait on
    // someone else's lock. A held lock gives -1 with errno EWOULDBLOCK when
    // `wait` is false. With `keepFile` the file stays at unlock, so the path
    // is never free for another user to take.
    int lockOwn(const char *path, bool wait, bool keepFile = false);
    // Releases the lock and removes the lock file (unless kept); 0, also when
    // nothing was held.
    int unlock();

    bool isLocked() const { return file != nullptr; }

private:
    int acquire(const char *path, bool wait, int mode, bool own = false);
    int acquireOwn(bool wait);
    // Locks `fd` (closed on failure) and keeps it when the path still names
    // its file: 0; -1 when the lock cannot be had; 1 to try again.
    int lockAndCheck(int fd, bool wait);

    FILE *file;
    bool keep = false;
    char path[256];
};
