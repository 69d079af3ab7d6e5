/*
 * Builds file names beside a scanned page, finds the folder for scans, lists a page's files and
 * reads text files. Nothing here changes a file: the naming functions work on the path alone, and
 * pageFiles just returns the list.
 */
#include "ScreenFiles.h"

#include "scan/EditedImageSaver.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ScreenFiles {

QString tempFilename(const QString &origin_file_name, const QString &prefix)
{
    const QFileInfo info(origin_file_name);
    return info.absolutePath() + QLatin1Char('/') + prefix + info.fileName();
}

QString imageFilename(const QString &filename, int angle, int brightness, int contrast)
{
    return tempFilename(filename, QString::asprintf("%d_%d_%d_", angle, brightness, contrast));
}

QString validScanPath(const QString &path)
{
    // A path that names a plain file, or nothing that exists, falls back to the default as an
    // empty one does.
    if (!path.isEmpty() && QFileInfo(path).isDir())
        return path;
    return defaultScanPath();
}

QString defaultScanPath()
{
    const QStringList pictures
        = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QString() : pictures.first();
}

QStringList pageFiles(const UIStruct_image &page)
{
    QStringList files;
    // A name the page lacks stands for no file (its "preview" would be one
    // in the working folder).
    const auto withPreview = [&files](const QString &file) {
        if (!file.isEmpty())
            files << EditedImageSaver::previewOf(file) << file;
    };
    withPreview(page.filename);
    if (!page.save_filename.isEmpty())
        files << page.save_filename;
    // An unedited page has the same name in both fields; its two files are already listed and
    // would otherwise appear twice.
    if (page.target_filename != page.filename)
        withPreview(page.target_filename);
    return files;
}

QString readText(const QString &filename)
{
    QFile file(filename);
    // An empty file gives "" as well, so the log line is what tells the two cases apart.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "can not read " << filename;
        return QString();
    }
    const QByteArray text = file.readAll();
    return QString::fromUtf8(text.constData(), int(qstrnlen(text.constData(), uint(text.size()))));
}

} // namespace ScreenFiles
