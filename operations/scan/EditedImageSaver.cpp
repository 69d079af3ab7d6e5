/*
 * Applies one set of edit values to a page's preview and then to the page itself, and finally
 * copies the finished page to the user's path if one is given. Each result goes through a
 * FileReplacement, and the first failure ends the save before the next file is touched.
 */
#include "scan/EditedImageSaver.h"

#include "scan/FileReplacement.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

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
    // A file in a subfolder has another parent and is kept. The empty check matters because a
    // folder that does not exist resolves to an empty path, and so would a missing parent, making
    // the two compare equal.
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
    FileReplacement replacement(to);
    if (!replacement.isValid())
        return -1;
    const int rc
        = m_edit(from, replacement.temporaryPath(), image.brightness, image.contrast, image.angle);
    // Without a commit `to` stays as it was, and the replacement's destructor removes the
    // temporary file.
    if (rc != 0)
        return rc;
    return replacement.commit() ? 0 : -1;
}

int EditedImageSaver::save(const UIStruct_image &image) const
{
    const QString &target = image.target_filename;
    // The former output is kept when it is also the source, which the edits below still have to
    // read.
    if (!image.old_target_filename.isEmpty() && image.old_target_filename != image.filename) {
        removeScanFile(previewOf(image.old_target_filename));
        removeScanFile(image.old_target_filename);
    }
    int rc = editInto(previewOf(image.filename), previewOf(target), image);
    if (rc != 0)
        return rc;
    rc = editInto(image.filename, target, image);
    if (rc != 0)
        return rc;
    if (!image.save_filename.isEmpty() && !FileReplacement::copy(target, image.save_filename))
        return -1;
    return 0;
}
