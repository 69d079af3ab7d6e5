#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// Opens a file that other users' programs may share in /tmp (a lock file, a
// log) without letting anyone redirect us: symlinks are not followed, the
// result must be a regular file with no other link (a hard link would be
// someone else's file under our name), and the descriptor is close-on-exec
// so that no program we start inherits it (or the lock on it). `flags` are
// the access flags (O_RDWR, O_APPEND, ...); O_CREAT is always added, O_TRUNC
// never belongs there (see IniStateFile::write). When `mode` is not -1 the
// permission bits of a file we own are set on the open descriptor, so that
// the umask does not narrow a file that another program must be able to
// open; another owner's file keeps its mode. `opened` (may be null)
// receives the file's status. Returns the descriptor, or -1 (errno set).
int openSharedFile(const char *path, int flags, int mode = -1, struct stat *opened = nullptr);

// Opens an existing shared file for reading with the same checks (no
// symlink, a regular file of one link, close-on-exec), never creating it.
// -1 when it is missing or not such a file.
int openSharedFileForReading(const char *path);

// Takes a fixed path in a shared folder back from another user: whatever
// another user put there (a file, a link, a socket, an empty folder) is
// removed where this process may (root in sticky /tmp), never followed; a
// folder with something in it is renamed aside ("<path>.aside.XXXXXX"). True
// when the path is now free or holds something of this user's; false, with
// errno set (EPERM, ...), when another user's thing stays.
bool reclaimPath(const char *path);

// Renames `from` (a file or socket of ours beside `path`) over `path` in one
// step, so that nobody ever finds the path missing or half made: whatever
// non-folder is there is replaced; another user's folder that keeps coming
// back is renamed aside each time. False (errno set) when the path cannot
// be ours; `from` is then left where it is.
bool renameIntoPlace(const char *from, const char *path);

// `path` followed by `mark` and six random letters or digits (the form of
// mkostemp), for a socket or folder that must be made beside it; empty when
// the system has no randomness to give.
std::string besideName(const char *path, const char *mark);

// Whether two stat results name one file (device and inode).
inline bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
