// The status file as another program may have left it: its bytes are the
// file, read by the store's readers into fixed-size records. The file lies
// in the run's private /tmp (fuzzing and replay both run isolated).
#include "files/UIConfig.h"
#include "store/SettingsFile.h"
#include "store/StatusFile.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool plant(const char *path, const uint8_t *data, size_t size)
{
    ::unlink(path);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = size == 0 || ::write(fd, data, size) == ssize_t(size);
    ::close(fd);
    return ok;
}

// The readers' diagnostics would only slow the run down.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }
[[maybe_unused]] const QtMessageHandler previous = qInstallMessageHandler(quiet);

int countPrinter(void *user, Printer_struct *printer)
{
    // The record's texts always end inside their fields.
    *static_cast<size_t *>(user) += strnlen(printer->name, sizeof printer->name);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536 || !plant(UIConfig::status_file, data, size))
        return 0;
    for (const char *name : { "Office", "B\xc3\xbcro", "" }) {
        PrinterInfo_struct info {};
        getPrinterinfo(name, &info);
        DeviceStatus_struct status {};
        readStatus(name, &status);
    }
    size_t total = 0;
    getPrinters(countPrinter, &total);
    SettingsFile::parse(
        QByteArray(reinterpret_cast<const char *>(data), int(size)), IniText::Codec::Utf8);
    return 0;
}
