// The printer-address file as another program may have left it: its bytes
// are the file, read by the address watch's lookups and by the panel's read.
// The file lies in the run's private /tmp (fuzzing and replay run isolated).
#include "files/UIConfig.h"
#include "store/PrinterIpFile.h"

#include <QtGlobal>

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The readers' diagnostics would only slow the run down.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }
[[maybe_unused]] const QtMessageHandler previous = qInstallMessageHandler(quiet);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    ::unlink(UIConfig::print_ipinfo_file);
    const int fd
        = ::open(UIConfig::print_ipinfo_file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    const bool written = size == 0 || ::write(fd, data, size) == ssize_t(size);
    ::close(fd);
    if (!written)
        return 0;
    const PrinterIpFile file;
    PrinterIpInfo info;
    for (const QString &name : { QStringLiteral("Office"), QStringLiteral("B\u00fcro") }) {
        file.entry(name, &info);
        file.entryWithAddress(name, QStringLiteral("192.168.1.5"), &info);
        PrinterIpFile::storedAddress(name);
    }
    return 0;
}
