#include "files/IniStateFile.h"

#include "files/HardenedOpen.h"
#include "files/IniText.h"
#include "files/WriteAll.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IniStateFile::IniStateFile(const char *filePath)
    : path(filePath)
{ }

QByteArray IniStateFile::format(const Values &values)
{
    if (values.isEmpty())
        return QByteArray();
    QByteArray text = "[General]\n";
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text += it.key().toLatin1() + '=' + IniText::escapedValue(it.value()) + '\n';
    return text;
}

IniStateFile::Values IniStateFile::parse(const QByteArray &text)
{
    Values values;
    bool general = true; // keys before any section belong to it too
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            general = line == "[General]" || line == "[%General]";
            continue;
        }
        const int equals = line.indexOf('=');
        if (!general || equals <= 0)
            continue;
        // A name with a zero byte in it would read as another (shorter) name
        // than the one in the file, and could not be written back as it was.
        const QByteArray key = line.left(equals).trimmed();
        if (key.isEmpty() || key.contains('\0'))
            continue;
        values.insert(QString::fromLatin1(key.constData(), key.size()),
            IniText::unescapedValue(line.mid(equals + 1)));
    }
    return values;
}

IniStateFile::Values IniStateFile::read() const
{
    const int fd = openSharedFileForReading(path);
    if (fd < 0)
        return {};
    QByteArray text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, int(n));
        if (text.size() > maxSize) {
            ::close(fd);
            return {};
        }
    }
    ::close(fd);
    return parse(text);
}

int IniStateFile::intValue(const QString &key) const
{
    bool ok = false;
    const int number = value(key).trimmed().toInt(&ok);
    return ok ? number : 0;
}

bool IniStateFile::write(const Values &values) const
{
    struct stat info
    {
    };
    const int fd = openSharedFile(path, O_WRONLY, 0666, &info);
    if (fd < 0)
        return false;
    QByteArray text = format(values);
    bool ok = true;
    if (info.st_uid == ::geteuid()) {
        // Cut only now that it is known to be our own regular file.
        ok = ::ftruncate(fd, 0) == 0;
    } else if (info.st_size > maxSize) {
        ok = false; // not a state file: nothing of ours would be read from it
    } else if (text.size() < info.st_size) {
        // The other program's file, shared with us: we write into it but
        // never cut it. What is left of a longer old text becomes empty
        // lines, which every reader of the form skips.
        text.append(QByteArray(int(info.st_size) - text.size(), '\n'));
    }
    ok = ok && writeAll(fd, text.constData(), size_t(text.size()));
    ::close(fd);
    return ok;
}

bool IniStateFile::clear() const
{
    return write({});
}
