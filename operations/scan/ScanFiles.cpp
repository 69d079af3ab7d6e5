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
    return wrap(openSharedFile(QFile::encodeName(path).constData(), O_RDWR | O_TRUNC, 0600), "wb+");
}

std::FILE *openScanFile(const QString &path)
{
    return wrap(openSharedFileForReading(QFile::encodeName(path).constData()), "rb");
}
