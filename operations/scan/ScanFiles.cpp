#include "scan/ScanFiles.h"

#include "files/HardenedOpen.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::FILE *wrap(int fd, const char *mode)
{
    if (fd < 0)
        return nullptr;
    std::FILE *file = ::fdopen(fd, mode);
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

std::FILE *createScanFile(const QString &path)
{
    // Emptied only once the opener has made sure it is our own file of one
    // link: O_TRUNC at the open would empty whatever a link there leads to.
    // An empty file is not emptied again: ext4 takes a truncated file for one
    // being replaced and writes its blocks out at the close (0.1 ms for a
    // preview's 300 kB here, more for a page).
    struct stat opened
    {
    };
    int fd = openSharedFile(QFile::encodeName(path).constData(), O_RDWR, 0600, &opened);
    if (fd >= 0 && opened.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        fd = -1;
    }
    return wrap(fd, "wb+");
}

std::FILE *openScanFile(const QString &path)
{
    return wrap(openSharedFileForReading(QFile::encodeName(path).constData()), "rb");
}
