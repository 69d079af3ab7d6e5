/*
 * Loads an INI file into a flat map of key paths and writes such a map back as a whole new file.
 * Reading goes through readTrusted, which tells a missing or foreign file from one of ours that
 * cannot be read; readForUpdate passes that difference on, and read hides it. Writing formats the
 * map, fills a temporary file beside the target and renames it into place. An update is therefore
 * readForUpdate, a change of the map, then write, and the caller has to keep other writers out in
 * between.
 */
#include "store/SettingsFile.h"

#include "files/DeviceSettings.h"
#include "files/HardenedOpen.h"
#include "files/LeftoverFiles.h"
#include "files/TemporaryName.h"
#include "files/WriteAll.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool trusted(const struct stat &info)
{
    // Either write bit for others than the owner is enough to refuse: mode 0644 passes, 0664 does
    // not.
    return S_ISREG(info.st_mode) && DeviceSettings::isTrustedOwner(info.st_uid)
        && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The file's bytes when it is a trusted regular file no larger than
// SettingsFile::maxSize; otherwise why not.
SettingsFile::ReadResult readTrusted(const char *path, QByteArray *text)
{
    using Result = SettingsFile::ReadResult;
    text->clear();
    const int fd = openSharedFileForReading(path);
    if (fd < 0) {
        // Saved at once, because the calls below may set errno anew.
        const int error = errno;
        if (error == ENOENT)
            return Result::Missing;
        // A symlink, a FIFO, a hard link: never ours. Anything else (no
        // descriptor left, an I/O error) may hide a file of ours.
        struct stat info
        {
        };
        // lstat looks at the path itself and does not follow a link. Only a file that passes the
        // check but would not open is reported as Unreadable, which stops updates from overwriting
        // it.
        if (error == ELOOP || error == EINVAL || error == EMLINK || ::lstat(path, &info) != 0
            || !trusted(info))
            return Result::NotTrusted;
        qDebug() << "[SettingsFile] cannot open" << path << strerror(error);
        return Result::Unreadable;
    }
    struct stat info
    {
    };
    // Checks the open descriptor, not the path, so the verdict holds for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !trusted(info)) {
        ::close(fd);
        return Result::NotTrusted;
    }
    if (info.st_size > SettingsFile::maxSize) {
        qDebug() << "[SettingsFile] cannot read" << path << "whole: larger than the cap";
        ::close(fd);
        return Result::Unreadable;
    }
    Result result = Result::Read;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        // The size is checked again while reading, since the file may have grown after fstat.
        if (n < 0 || text->size() + n > SettingsFile::maxSize) {
            qDebug() << "[SettingsFile] cannot read" << path
                     << "whole:" << (n < 0 ? strerror(errno) : "larger than the cap");
            result = Result::Unreadable;
            break;
        }
        text->append(buffer, int(n));
    }
    ::close(fd);
    // A part of the file must not pass for the whole, so nothing of it is handed out.
    if (result != Result::Read)
        text->clear();
    return result;
}

bool isGeneral(const QByteArray &section)
{
    return section.compare("general", Qt::CaseInsensitive) == 0;
}

} // namespace

// Keeps the pointer and not a copy of the text: the path string must outlive this object.
SettingsFile::SettingsFile(const char *filePath, IniText::Codec fileCodec)
    : path(filePath)
    , codec(fileCodec)
{ }

// Drops the result of the read, so an empty map may also mean an unreadable file. Do not build a
// write on it; use readForUpdate.
SettingsFile::Keys SettingsFile::read() const
{
    Keys keys;
    readForUpdate(&keys);
    return keys;
}

bool SettingsFile::readForUpdate(Keys *keys) const
{
    QByteArray text;
    const ReadResult result = readTrusted(path, &text);
    *keys = result == ReadResult::Read ? parse(text, codec) : Keys();
    // Missing and NotTrusted count as success with no keys: the write that follows then creates or
    // replaces the file.
    return result != ReadResult::Unreadable;
}

bool SettingsFile::write(const Keys &keys) const
{
    if (!path)
        return false;
    // The temporary file lies in the target's folder because a rename works only within one file
    // system.
    QByteArray temporary = QByteArray(path) + TemporaryName::mark(TemporaryName::Kind::Save)
        + TemporaryName::randomPart;
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        qDebug() << "[SettingsFile] cannot write" << path << strerror(errno);
        return false;
    }
    // Held as in use until it is in place (the lock stays with this second
    // descriptor when the first is closed), so that no other start takes it
    // for what a killed writer left.
    const int hold = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // Without the second descriptor the save still goes on, just not marked as in use.
    if (hold >= 0)
        LeftoverFiles::hold(hold);
    const QByteArray text = format(keys, codec);
    // mkostemp creates the file with mode 0600, which other users could not read. fchmod sets the
    // exact mode whatever the umask, and does so before the file appears under its real name.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, text.constData(), size_t(text.size()));
    // close stands first so that it runs even after a failure, and its own error counts as a
    // failed write.
    ok = ::close(fd) == 0 && ok;
    // A folder another user keeps putting at the path is put aside where
    // we may (root in sticky /tmp).
    ok = ok && renameIntoPlace(temporary.constData(), path);
    if (!ok) {
        qDebug() << "[SettingsFile] cannot write" << path << strerror(errno);
        ::unlink(temporary.constData());
    }
    if (hold >= 0)
        ::close(hold);
    return ok;
}

bool SettingsFile::isTrusted() const
{
    QByteArray text;
    const ReadResult result = readTrusted(path, &text);
    // Unreadable counts too, since that result is given only to files that passed the owner and
    // mode check. The answer costs a full read of the file.
    return result == ReadResult::Read || result == ReadResult::Unreadable;
}

bool SettingsFile::claim() const
{
    struct stat info
    {
    };
    // lstat finds a dangling symlink as well, which then goes on to the check below. A missing
    // file is fine as it is and is not created here.
    if (!path || (::lstat(path, &info) != 0 && errno == ENOENT))
        return path != nullptr;
    // A file of ours that cannot be read whole stays as it is: its records
    // are not ours to drop, and the saves fail until it can be read.
    if (isTrusted())
        return true;
    qDebug() << "[SettingsFile] replacing" << path << ": not a file of ours";
    return write({});
}

int SettingsFile::removeLeftovers() const
{
    return LeftoverFiles::removeBeside(path, TemporaryName::Kind::Save);
}

QByteArray SettingsFile::format(const Keys &keys, IniText::Codec codec)
{
    // One section per first path component, as Qt's settings class writes:
    // "printer/info/A/name" is the key "info\A\name" of the section "printer".
    QMap<QString, QByteArray> sections;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        // A key without a slash gets the empty section name. That sorts first in the map, so its
        // section opens the file.
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        const QString key = slash < 0 ? it.key() : it.key().mid(slash + 1);
        sections[section]
            += IniText::escapedKey(key) + '=' + IniText::escapedValue(it.value(), codec) + '\n';
    }
    QByteArray text;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        // [General] is taken by the keys without a group, so a group of that name is marked with a
        // percent sign: "General/x" is written under [%General], and parse turns it back into
        // "General/x".
        QByteArray name = IniText::escapedKey(it.key());
        if (name.isEmpty())
            name = "General";
        else if (isGeneral(name))
            name = "%General";
        if (!text.isEmpty())
            text += '\n';
        text += '[' + name + "]\n" + it.value();
    }
    return text;
}

// Lines before the first section header become keys without a group, and when a key occurs twice
// the later line wins. Trimming also removes the carriage return of files with CRLF line ends.
SettingsFile::Keys SettingsFile::parse(const QByteArray &text, IniText::Codec codec)
{
    Keys keys;
    QString prefix;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const int close = line.indexOf(']');
            // For "[printer]" close is 8, so 7 characters from index 1 are taken. Without a
            // closing bracket the rest of the line is the name.
            const QByteArray section = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            if (isGeneral(section))
                prefix.clear();
            else if (section.compare("%general", Qt::CaseInsensitive) == 0)
                prefix = QString::fromLatin1(section.mid(1)) + QLatin1Char('/');
            else
                prefix = IniText::unescapedKey(section) + QLatin1Char('/');
            continue;
        }
        const int equals = line.indexOf('=');
        const QByteArray key = line.left(equals).trimmed();
        // Skips lines with no equals sign (equals is -1) or with nothing before it. Only the first
        // equals sign splits the line, so a value may contain more.
        if (equals <= 0 || key.isEmpty())
            continue;
        keys.insert(prefix + IniText::unescapedKey(key),
            IniText::unescapedValue(line.mid(equals + 1), codec));
    }
    return keys;
}

QStringList SettingsFile::childGroups(const Keys &keys, const QString &prefix)
{
    QStringList groups;
    // The map is sorted, so the keys that share the prefix lie side by side and the loop can stop
    // at the first other one.
    for (auto it = keys.lowerBound(prefix); it != keys.cend() && it.key().startsWith(prefix);
         ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'), prefix.size());
        // With the prefix "printer/ipv4/" (13 characters), "printer/ipv4/A/ip" has its next slash
        // at 14 and gives "A". A key right below the prefix has no further slash and names no
        // group; an empty name is skipped too.
        if (slash > prefix.size())
            groups.append(it.key().mid(prefix.size(), slash - prefix.size()));
    }
    // Key order is not name order: "A-1/x" sorts before "A/x" because '-' comes before '/', yet
    // the name "A" belongs before "A-1".
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    return groups;
}

void SettingsFile::removeGroup(Keys &keys, const QString &group)
{
    keys.remove(group);
    // With the slash, removing "printer/mdl" leaves a neighbour such as "printer/mdl2/x" in place.
    const QString prefix = group + QLatin1Char('/');
    auto it = keys.lowerBound(prefix);
    while (it != keys.end() && it.key().startsWith(prefix))
        it = keys.erase(it);
}

bool SettingsFile::flag(const QString &text)
{
    // Everything else is true, even "no" or "2". A missing key reads as an empty text and so as
    // false.
    return !(text.isEmpty() || text == QLatin1String("0")
        || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

qlonglong SettingsFile::number(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // Text that is no decimal number, or one too large for the type, gives 0, the same as a
    // missing key.
    return ok ? value : 0;
}

QString SettingsFile::text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
