#pragma once

#include "UIStruct.h"

#include <QString>
#include <QStringList>

// The file names and folders the screens ask the bridge for, and the files
// that make up one scanned page.
namespace ScreenFiles {

// `prefix` put before the file name, in the file's own folder (absolute):
// ("/s/p1.jpg", "prvw_") gives "/s/prvw_p1.jpg".
QString tempFilename(const QString &origin_file_name, const QString &prefix);
// The name of an edited copy: "/s/p1.jpg" turned by 90 with brightness 60
// and contrast 50 is "/s/90_60_50_p1.jpg".
QString imageFilename(const QString &filename, int angle, int brightness, int contrast);

// `path` when it names an existing folder, else defaultScanPath().
QString validScanPath(const QString &path);
// The user's first picture folder; "" when the platform names none.
QString defaultScanPath();

// The files of a page the screens delete: the page and its preview, the
// user's copy, and the edited copy and its preview when there is one.
QStringList pageFiles(const UIStruct_image &page);

// The whole text of a file, as UTF-8 up to the first zero byte; "" when it
// cannot be read.
QString readText(const QString &filename);

} // namespace ScreenFiles
