#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A file of the test's own at a system path (/etc/subuid), in the private
// mount namespace that the isolation wrapper (tests/isolate) gives each
// test: a file in the test's own /tmp is bound over the path, so the code
// under test and every process the test starts read it there, and the
// machine never sees it. The system file must exist, since a bind mount
// needs something to cover; outside the wrapper nothing is bound.
class StandInSystemFile
{
public:
    explicit StandInSystemFile(const char *systemPath)
        : path(systemPath)
    {
        struct stat existing
        {
        };
        char folderName[] = "/tmp/stand-in.XXXXXX";
        if (!std::getenv("QNZEL_ISOLATE_INSIDE") || ::lstat(path.c_str(), &existing) != 0
            || !S_ISREG(existing.st_mode) || !::mkdtemp(folderName))
            return;
        folder = folderName;
        ready = replace("");
    }
    ~StandInSystemFile()
    {
        if (ready)
            ::umount2(path.c_str(), MNT_DETACH);
        if (!file.empty())
            ::unlink(file.c_str());
        if (!folder.empty())
            ::rmdir(folder.c_str());
    }
    StandInSystemFile(const StandInSystemFile &) = delete;
    StandInSystemFile &operator=(const StandInSystemFile &) = delete;

    // Whether the system path shows the stand-in.
    bool isReady() const { return ready; }

    // Writes `text` into the file the path shows, in place (as an editor
    // that keeps the file), with `mode` and `owner`.
    bool write(const std::string &text, mode_t mode = 0644, uid_t owner = 0) const
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size())
            && ::fchown(fd, owner, 0) == 0 && ::fchmod(fd, mode) == 0;
        return ::close(fd) == 0 && written;
    }

    // Puts a new file with `text` at the path (as a tool that renames a
    // new file over the old one), root's and 0644.
    bool replace(const std::string &text)
    {
        if (ready)
            ::umount2(path.c_str(), MNT_DETACH);
        ready = false;
        if (!file.empty())
            ::unlink(file.c_str());
        file = folder + "/file" + std::to_string(++generation);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        ready = write(text) && ::mount(file.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
        return ready;
    }

private:
    std::string path;
    std::string folder;
    std::string file;
    int generation = 0;
    bool ready = false;
};
