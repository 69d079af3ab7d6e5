#include "files/IniStateFile.h"

#include "files/HardenedOpen.h"

#include <QList>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt's settings writer quotes a value that holds ';', ',' or '=' or starts or
// ends with a blank, escapes '"', '\\' and control or non-ASCII characters,
// and doubles a leading '@' (which would otherwise mark a serialised variant).
QByteArray escapedValue(const QString &value)
{
    QByteArray out;
    bool quote = false;
    bool hexBefore = false;
    for (const QChar c : value) {
        const ushort ch = c.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            quote = true;
        const bool hexDigit
            = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        if (hexBefore && hexDigit) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        hexBefore = false;
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch <= 0x1F || ch >= 0x7F) {
            out += "\\x" + QByteArray::number(ch, 16);
            hexBefore = true;
        } else {
            out += char(ch);
        }
    }
    if (out.startsWith('@'))
        out.prepend('@');
    if (quote || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

QString unescapedValue(const QByteArray &text)
{
    const QByteArray raw = text.trimmed();
    QString out;
    bool inQuotes = false;
    int quotedEnd = 0; // blanks up to here were quoted and stay
    const int size = raw.size();
    for (int i = 0; i < size; ++i) {
        const char c = raw.at(i);
        if (c == '"') {
            inQuotes = !inQuotes;
            quotedEnd = out.size();
            continue;
        }
        if (!inQuotes && c == ';')
            break; // a comment
        if (c != '\\' || i + 1 >= size) {
            out += QLatin1Char(c);
            continue;
        }
        const char next = raw.at(++i);
        switch (next) {
        case 'a':
            out += QLatin1Char('\a');
            break;
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 'f':
            out += QLatin1Char('\f');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'v':
            out += QLatin1Char('\v');
            break;
        case 'x': {
            int j = i + 1;
            ushort code = 0;
            while (j < size && j < i + 5 && isxdigit(static_cast<unsigned char>(raw.at(j)))) {
                code = ushort(code * 16 + QByteArray(1, raw.at(j)).toUShort(nullptr, 16));
                ++j;
            }
            out += QChar(code);
            i = j - 1;
            break;
        }
        case '\n':
            break; // a continued line
        default:
            out += QLatin1Char(next);
            break;
        }
    }
    while (!inQuotes && out.size() > quotedEnd && out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    const QString &trimmed = out;
    // "@@" stands for a literal '@'; any other '@' form is a serialised
    // variant, which a plain value never is.
    if (trimmed.startsWith(QLatin1String("@@")))
        return trimmed.mid(1);
    if (trimmed.startsWith(QLatin1Char('@')))
        return QString();
    return trimmed;
}

} // namespace

IniStateFile::IniStateFile(const char *path)
    : path(path)
{ }

QByteArray IniStateFile::format(const Values &values)
{
    if (values.isEmpty())
        return QByteArray();
    QByteArray text = "[General]\n";
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text += it.key().toLatin1() + '=' + escapedValue(it.value()) + '\n';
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
        values.insert(
            QString::fromLatin1(key.constData(), key.size()), unescapedValue(line.mid(equals + 1)));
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
