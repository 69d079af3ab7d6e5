#include "scan/FileReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

FileReplacement::FileReplacement(const QString &target)
    : m_target(target)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
        + QStringLiteral(".XXXXXX") + suffix);
    file.setAutoRemove(false);
    if (file.open())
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
    if (!moved)
        QFile::remove(m_temporary);
    m_temporary.clear();
    return moved;
}

bool FileReplacement::copy(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    FileReplacement replacement(to);
    if (!replacement.isValid())
        return false;
    QFile out(replacement.temporaryPath());
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    out.close();
    return ok && replacement.commit();
}
