#include "scan/ScanedImageSaver.h"

#include "files/LeftoverFiles.h"
#include "scan/FileReplacement.h"
#include "vendor/FixedText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace {

// The start of a JFIF file, as libjpeg writes it:
//    0  FF D8            start of image
//    2  FF E0 ll ll      APP0 and its length (16 and up)
//    6  "JFIF" 00        identifier
//   11  01 0x            version
//   13  units            1: dots per inch
//   14  X density (BE16) 16  Y density (BE16)
bool isJfif(const QByteArray &head)
{
    if (head.size() < 18)
        return false;
    const auto byte = [&](int i) { return uchar(head.at(i)); };
    const int app0Length = byte(4) << 8 | byte(5);
    return byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF && byte(3) == 0xE0
        && app0Length >= 16 && std::memcmp(head.constData() + 6, "JFIF\0", 5) == 0;
}

// Makes the scan folder with its parents when it is not there yet, as a save
// dialog would (a fresh home has no picture folder); why not, or "".
QString makeFolder(const QString &folder)
{
    if (QDir(folder).exists())
        return QString();
    errno = 0;
    if (QDir().mkpath(folder))
        return QString();
    // mkdir says "exists" of a plain file in the folder's place.
    const int error = errno == EEXIST ? ENOTDIR : errno ? errno : EACCES;
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool ScanedImageSaver::stampDensity(const QString &path, int dpi)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    QByteArray head = file.read(64);
    if (!isJfif(head) || dpi <= 0 || dpi > 0xFFFF)
        return false;
    head[13] = 1;
    head[14] = char(dpi >> 8);
    head[15] = char(dpi & 0xFF);
    head[16] = char(dpi >> 8);
    head[17] = char(dpi & 0xFF);
    return file.seek(0) && file.write(head) == head.size() && file.flush();
}

QString ScanedImageSaver::defaultFolder()
{
    return QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0);
}

bool ScanedImageSaver::save(UIStruct_ScanPara *para, const QString &userFolder, int dpi)
{
    if (!para) {
        qDebug() << "[Worker][saveScanedImage] scanpara was nullpointer";
        return false;
    }
    std::memset(para->filename2, 0, sizeof para->filename2);
    std::memset(para->copy_error, 0, sizeof para->copy_error);
    const QString pageFile = FixedText::read(para->filename, sizeof para->filename, 1 << 20);
    if (!QFileInfo(pageFile).isFile()) {
        qDebug() << "[Worker][saveScanedImage] no page file:" << pageFile;
        return false;
    }
    stampDensity(pageFile, dpi);

    const QString folder = userFolder.isEmpty() ? defaultFolder() : userFolder;
    const QString prefix = QCoreApplication::translate("Worker", "ResStr_Norvel_scan");
    const QString copy = folder + QLatin1Char('/') + prefix + QLatin1Char('_')
        + QFileInfo(pageFile).completeBaseName() + QStringLiteral(".jpg");
    const QByteArray copyName = copy.toUtf8();
    QString reason
        = folder.isEmpty() ? QString::fromLocal8Bit(std::strerror(ENOENT)) : makeFolder(folder);
    if (reason.isEmpty() && copyName.size() >= int(sizeof para->filename2))
        reason = QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
    // Every page's copy has a name of its own: what a copy killed half way
    // left is found by the names of all of them (the page files are named
    // by the millisecond, "yyyyMMddhhmmsszzz").
    if (reason.isEmpty())
        LeftoverFiles::removeTemporaries(folder,
            QRegularExpression::escape(prefix) + QStringLiteral("_[0-9]{17}"),
            QStringLiteral(".jpg"));
    // Only a copy that exists, under its whole name, is handed on.
    if (reason.isEmpty() && FileReplacement::copy(pageFile, copy, &reason))
        std::memcpy(para->filename2, copyName.constData(), size_t(copyName.size()));
    if (!reason.isEmpty()) {
        qDebug() << "[Worker][saveScanedImage] no copy in" << folder << reason;
        FixedText::write(para->copy_error, sizeof para->copy_error,
            FixedText::utf8(reason, int(sizeof para->copy_error) - 1));
    }
    return true;
}
