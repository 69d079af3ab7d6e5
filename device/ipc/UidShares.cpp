#include "ipc/UidShares.h"

#include "files/DeviceSettings.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Whether the system knows an account of `uid`. A lookup that fails
// (a directory service out of reach) knows none either.
bool hasAccount(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd *found = nullptr;
    int error;
    while ((error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE
        && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return error == 0 && found;
}

// The uid of the account named `name`; false when there is none.
bool accountNamed(const std::string &name, uid_t *uid)
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd *found = nullptr;
    int error;
    while (
        (error = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
        && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found)
        return false;
    *uid = found->pw_uid;
    return true;
}

// A decimal number of at most 10 digits, nothing else; false otherwise.
bool decimal(const std::string &text, uint64_t *value)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + uint64_t(c - '0');
    }
    *value = number;
    return true;
}

bool sameStatus(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

const char *UidShares::subordinateFile()
{
    return "/etc/subuid";
}

uid_t UidShares::shareOf(uid_t uid)
{
    if (uid == nobodyKnown)
        return nobodyKnown;
    if (hasAccount(uid))
        return uid;
    refresh();
    for (const Range &range : ranges) {
        if (uid >= range.first && uid - range.first < range.count)
            return ownerShare(range.owner);
    }
    return nobodyKnown;
}

uid_t UidShares::ownerShare(const std::string &owner)
{
    uid_t uid = nobodyKnown;
    if (accountNamed(owner, &uid))
        return uid;
    // A number names the uid itself; its share is that uid's, which is
    // nobody known's too when no account has it.
    uint64_t number = 0;
    if (decimal(owner, &number) && number < nobodyKnown && hasAccount(uid_t(number)))
        return uid_t(number);
    return nobodyKnown;
}

void UidShares::refresh()
{
    struct stat now
    {
    };
    const int error = ::lstat(subordinateFile(), &now) == 0 ? 0 : errno;
    if (error == seenError && (error != 0 || sameStatus(now, seen)))
        return;
    // The status is taken before the reading: a change while it reads is
    // seen at the next look.
    seen = now;
    seenError = error;
    ranges.clear();
    if (error == 0)
        read(now);
}

void UidShares::read(const struct stat &status)
{
    if (!DeviceSettings::isTrustedSystemFile(subordinateFile()) || status.st_size > maxFileSize)
        return;
    const int fd = ::open(subordinateFile(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat opened
    {
    };
    std::string text;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == status.st_dev
        && opened.st_ino == status.st_ino) {
        // One byte more than allowed shows a file that grew past the bound.
        text.resize(size_t(maxFileSize) + 1);
        size_t got = 0;
        ssize_t n;
        while (got < text.size()
            && ((n = ::read(fd, &text[got], text.size() - got)) > 0 || (n < 0 && errno == EINTR)))
            got += n > 0 ? size_t(n) : 0;
        text.resize(got > size_t(maxFileSize) ? 0 : got);
    }
    ::close(fd);

    // Lines "owner:first:count"; blank lines, comments and lines of any
    // other form are passed over, as is a range that runs past the last uid.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (line.empty() || line[0] == '#' || first == 0 || second == std::string::npos)
            continue;
        Range range { line.substr(0, first), 0, 0 };
        if (decimal(line.substr(first + 1, second - first - 1), &range.first)
            && decimal(line.substr(second + 1), &range.count)
            && range.first + range.count <= uint64_t(nobodyKnown) + 1)
            ranges.push_back(range);
    }
}
