#include "scan/EditedImageSaver.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// A temporary file beside `target` that keeps its suffix, so that a writer
// that picks the format by suffix writes the target's format.
bool makeTemporaryBeside(const QString &target, QTemporaryFile *file)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    file->setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
        + QStringLiteral(".XXXXXX") + suffix);
    file->setAutoRemove(false);
    if (!file->open())
        return false;
    file->close();
    return true;
}

bool renameOver(const QString &from, const QString &to)
{
    // rename(2) replaces the target in one step; QFile::rename refuses an
    // existing target.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    QFile::remove(from);
    return false;
}

} // namespace

EditedImageSaver::EditedImageSaver(ImageEditFunction edit, QString scanFolder)
    : m_edit(std::move(edit))
    , m_scanFolder(std::move(scanFolder))
{ }

QString EditedImageSaver::previewOf(const QString &file)
{
    const QFileInfo info(file);
    return info.path() + QStringLiteral("/prvw_") + info.fileName();
}

bool EditedImageSaver::removeScanFile(const QString &path) const
{
    if (m_scanFolder.isEmpty() || path.isEmpty())
        return false;
    const QString folder = QFileInfo(m_scanFolder).canonicalFilePath();
    const QFileInfo info(path);
    // The folder the file lies in, resolved, so "..", and links to
    // elsewhere, cannot lead out of the scan folder.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || parent != folder || info.isSymLink() || !info.isFile()) {
        qDebug() << "[EditedImageSaver] not a scan file, kept:" << path;
        return false;
    }
    return QFile::remove(info.absoluteFilePath());
}

int EditedImageSaver::editInto(
    const QString &from, const QString &to, const UIStruct_image &image) const
{
    if (!m_edit)
        return -1;
    QTemporaryFile temporary;
    if (!makeTemporaryBeside(to, &temporary))
        return -1;
    const QString written = temporary.fileName();
    const int rc = m_edit(from, written, image.brightness, image.contrast, image.angle);
    if (rc != 0) {
        QFile::remove(written);
        return rc;
    }
    return renameOver(written, to) ? 0 : -1;
}

bool EditedImageSaver::copyInto(const QString &from, const QString &to) const
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile temporary;
    if (!makeTemporaryBeside(to, &temporary))
        return false;
    const QString written = temporary.fileName();
    QFile out(written);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    out.close();
    if (!ok) {
        QFile::remove(written);
        return false;
    }
    return renameOver(written, to);
}

int EditedImageSaver::save(const UIStruct_image &image) const
{
    const QString &target = image.target_filename;
    int rc = editInto(previewOf(image.filename), previewOf(target), image);
    if (rc != 0)
        return rc;
    rc = editInto(image.filename, target, image);
    if (rc != 0)
        return rc;
    // The earlier edit goes only now: while the new one is not written, the
    // page list still names the earlier one (a PDF made then needs it).
    const QString &old = image.old_target_filename;
    if (!old.isEmpty() && old != image.filename && old != target) {
        removeScanFile(previewOf(old));
        removeScanFile(old);
    }
    if (!image.save_filename.isEmpty() && !copyInto(target, image.save_filename))
        return -1;
    return 0;
}
