/*
 * Builds each log line whole in memory, then appends it through a descriptor opened and closed for
 * that line alone, so no file state is kept between calls. Text is formatted by formatted or
 * printed, and appendLine passes it on to writeAll. The service log puts UTC time and process id
 * before the message and reports failure; the server log functions drop appendLine's result.
 * getTimeString touches no file.
 */
#include "files/Log.h"

#include "files/HardenedOpen.h"
#include "files/UIConfig.h"
#include "files/WriteAll.h"

#include <QByteArray>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

const char *const server_log_file = "/tmp/qnrk40server.log";

namespace {

// Appends the line in one write; O_APPEND makes that one atomic step.
bool appendLine(const char *file, const QByteArray &line)
{
    // The logs keep the mode the creating program's umask gives, as before;
    // only the way we open them is hardened.
    const int fd = openSharedFile(file, O_WRONLY | O_APPEND);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, line.constData(), static_cast<size_t>(line.size()));
    ::close(fd);
    return ok;
}

QByteArray formatted(const char *format, va_list arguments)
{
    va_list copy;
    // Measuring uses up the list it is given, so it works on a copy and `arguments` stays fresh
    // for the second pass.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0)
        return QByteArray();
    // One byte more than the text, for the zero vsnprintf adds: "abc" gives length 3 and a buffer
    // of 4, and chop(1) brings the size back to 3.
    QByteArray text(length + 1, '\0');
    std::vsnprintf(text.data(), static_cast<size_t>(length) + 1, format, arguments);
    text.chop(1);
    return text;
}

QByteArray printed(const char *format, ...) __attribute__((format(printf, 1, 2)));
QByteArray printed(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    QByteArray text = formatted(format, arguments);
    va_end(arguments);
    return text;
}

const char *orNull(const char *text)
{
    // A null pointer for %s is undefined behaviour in C, so a fixed word stands in.
    return text ? text : "(null)";
}

} // namespace

void init_log() { }

int write_service_log(const char *format, ...)
{
    if (!UIConfig::log_file || !format)
        return -1;
    va_list arguments;
    va_start(arguments, format);
    const QByteArray message = formatted(format, arguments);
    va_end(arguments);

    const std::time_t now = std::time(nullptr);
    struct tm utc
    {
    };
    ::gmtime_r(&now, &utc);
    // The process tag is always empty, hence the four hyphens after the pid.
    const QByteArray line
        = printed("%04d%02d%02d%02d%02d%02d---%d-%s---:", utc.tm_year + 1900, utc.tm_mon + 1,
              utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(::getpid()), "")
        + message + '\n';
    if (!appendLine(UIConfig::log_file, line))
        return -1;
    // Counts the message without prefix and newline, so an empty message gives 0, which is still
    // success.
    return static_cast<int>(message.size());
}

void write_server_log(const char *text)
{
    appendLine(server_log_file, printed("%s\n", orNull(text)));
}

void write_server_log_str(const char *name, const char *value)
{
    appendLine(server_log_file, printed("%s=%s\n", orNull(name), orNull(value)));
}

void write_server_log_int(const char *name, int value)
{
    appendLine(server_log_file, printed("%s=%d\n", orNull(name), value));
}

void write_server_log_plane(const char *name, int value, int count)
{
    appendLine(server_log_file, printed("%s=%d of (%d) plane\n", orNull(name), value, count));
}

char *getTimeString()
{
    // From calloc, so that the caller can release it with free().
    char *buffer = static_cast<char *>(std::calloc(100, 1));
    if (!buffer)
        return nullptr;
    const std::time_t now = std::time(nullptr);
    struct tm local
    {
    };
    ::localtime_r(&now, &local);
    std::strftime(buffer, 100, "%H:%M:%S", &local);
    return buffer;
}
