#include "scan/FileReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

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
    return int(0666 & ~mask);
}

FileReplacement::FileReplacement(const QString &target, Access access)
    : m_target(target)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
        + QStringLiteral(".XXXXXX") + suffix);
    file.setAutoRemove(false);
    if (!file.open()) {
        m_error = file.errorString();
        return;
    }
    // A temporary file is made private (0600); the user's own files must
    // come out as any other new file of theirs would.
    if (access == Access::User && ::fchmod(file.handle(), mode_t(userFileMode())) != 0) {
        m_error = systemError(errno);
        file.remove();
        return;
    }
    m_temporary = file.fileName();
}

FileReplacement::~FileReplacement()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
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
    m_temporary.clear();
    return moved;
}

bool FileReplacement::copy(const QString &from, const QString &to, QString *reason)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = source.errorString();
        return false;
    }
    FileReplacement replacement(to, Access::User);
    if (!replacement.isValid()) {
        if (reason)
            *reason = replacement.errorString();
        return false;
    }
    QFile out(replacement.temporaryPath());
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    const QString writeError
        = out.error() != QFileDevice::NoError ? out.errorString() : source.errorString();
    out.close();
    if (!ok) {
        if (reason)
            *reason = writeError;
        return false;
    }
    if (!replacement.commit()) {
        if (reason)
            *reason = replacement.errorString();
        return false;
    }
    return true;
}
