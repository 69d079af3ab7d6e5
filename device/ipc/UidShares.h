#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// The person a connecting uid stands for, so that one person is one share
// of a server's waiting places whatever uids their processes show. A user
// may run processes under many uids without any privilege: the subordinate
// uids of their range in /etc/subuid (rootless containers), or uids that
// belong to no account at all. Counted one by one, twenty such uids would
// crowd out every other user.
//
//  - a uid of an account is its own share;
//  - a subordinate uid is the share of its range's owner (the first range
//    in the file that holds it);
//  - any other uid, or an owner that names nobody, is the one share of
//    nobody known (nobodyKnown), as is a peer whose uid cannot be known.
//
// /etc/subuid is believed only as a system file that root alone may write
// (DeviceSettings::isTrustedSystemFile) and of at most maxFileSize bytes.
// Users are added while the service runs, so it is not read once at the
// start; nor on every connection: it is read again only when its status
// (file, size, times) has changed, which costs one lstat per lookup of a uid
// that has no account.
// Not thread-safe: each server keeps its own.
class UidShares
{
public:
    // The share of every uid that belongs to nobody the system knows.
    static constexpr uid_t nobodyKnown = uid_t(-1);
    static constexpr off_t maxFileSize = 1 << 20;

    // "/etc/subuid"
    static const char *subordinateFile();

    uid_t shareOf(uid_t uid);

private:
    // One line "owner:first:count" of the file; the owner (a name or a
    // uid) is looked up when one of its uids connects, so that an account
    // made after the file was read is found.
    struct Range
    {
        std::string owner;
        uint64_t first;
        uint64_t count;
    };

    // Reads the file again when its status differs from the last reading.
    void refresh();
    void read(const struct stat &status);
    // The share of a range's owner.
    static uid_t ownerShare(const std::string &owner);

    std::vector<Range> ranges;
    // The file's status at the last reading; lstat's errno when it failed.
    struct stat seen
    {
    };
    int seenError = -1;
};
