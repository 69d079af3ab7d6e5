/*
 * Creates a temporary file in the target's own folder, lets the caller fill it by path, and
 * renames it over the target on commit. m_temporary carries the state: it is set only at the end
 * of a successful constructor and emptied by commit, so an empty value means there is nothing to
 * move or remove. The static copy runs the whole sequence for a file the user keeps.
 */
#include "scan/FileReplacement.h"

#include "files/LeftoverFiles.h"
#include "scan/FileCopier.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The umask as the kernel reports it; setting it to read it back would
// widen, for a moment, the files that other threads create.
bool umaskFromProc(mode_t *mask)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("Umask:"))
            continue;
        bool ok = false;
        // The field is octal, so "0022" is read as the mask 022. Text that does not parse returns
        // false, and the caller falls back to umask.
        const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
        *mask = mode_t(value);
        return ok;
    }
    return false;
}

} // namespace

int FileReplacement::userFileMode()
{
    mode_t mask = 0;
    if (!umaskFromProc(&mask)) {
        mask = ::umask(022);
        ::umask(mask);
    }
    // A mask of 022 gives 0644 and one of 077 gives 0600.
    return int(0666 & ~mask);
}

FileReplacement::FileReplacement(const QString &target, Access access)
    : m_target(target)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    if (access == Access::User)
        LeftoverFiles::removeTemporaries(
            info.absolutePath(), QRegularExpression::escape(info.completeBaseName()), suffix);
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
        + QLatin1String(TemporaryName::mark(TemporaryName::Kind::Save))
        + QLatin1String(TemporaryName::randomPart) + suffix);
    // `file` goes out of scope with this constructor, while the file on disk must last until
    // commit or the destructor.
    file.setAutoRemove(false);
    if (!file.open()) {
        m_error = file.errorString();
        return;
    }
    // The duplicate descriptor stays open after `file` closes its own; close-on-exec keeps it out
    // of programs started meanwhile.
    m_hold = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (m_hold >= 0)
        LeftoverFiles::hold(m_hold);
    // A temporary file is made private (0600); the user's own files must
    // come out as any other new file of theirs would.
    if (access == Access::User && ::fchmod(file.handle(), mode_t(userFileMode())) != 0) {
        // The reason is read before the removal, which may change errno. m_temporary is still
        // empty here, so isValid reports false.
        m_error = systemError(errno);
        file.remove();
        release();
        return;
    }
    m_temporary = file.fileName();
}

FileReplacement::~FileReplacement()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    release();
}

void FileReplacement::release()
{
    if (m_hold >= 0)
        ::close(m_hold);
    m_hold = -1;
}

bool FileReplacement::commit()
{
    if (m_temporary.isEmpty())
        return false;
    // rename(2) replaces the target in one step; QFile::rename refuses an
    // existing target.
    const bool moved = std::rename(QFile::encodeName(m_temporary).constData(),
                           QFile::encodeName(m_target).constData())
        == 0;
    if (!moved) {
        m_error = systemError(errno);
        QFile::remove(m_temporary);
    }
    // Cleared after a failure too: the destructor then has nothing to remove, and a second commit
    // returns false.
    m_temporary.clear();
    release();
    return moved;
}

bool FileReplacement::copy(const QString &from, const QString &to, QString *reason)
{
    // Opened first, so that an unreadable source fails before any temporary file is made.
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        if (reason)
            *reason = systemError(errno);
        return false;
    }
    FileReplacement replacement(to, Access::User);
    if (!replacement.isValid()) {
        ::close(source);
        if (reason)
            *reason = replacement.errorString();
        return false;
    }
    // The temporary file is new and empty: nothing to truncate.
    const int out
        = ::open(QFile::encodeName(replacement.temporaryPath()).constData(), O_WRONLY | O_CLOEXEC);
    int error = out < 0 ? errno : FileCopier::copy(source, out);
    // Closing can report a write error that no write returned, so it fails the copy as well; an
    // earlier error is kept as the reason.
    if (out >= 0 && ::close(out) != 0 && error == 0)
        error = errno;
    ::close(source);
    if (error != 0) {
        if (reason)
            *reason = systemError(error);
        return false;
    }
    if (!replacement.commit()) {
        if (reason)
            *reason = replacement.errorString();
        return false;
    }
    return true;
}
