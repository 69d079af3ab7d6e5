#pragma once

#include "UIStruct.h"

#include <QString>

// What happens to a finished page before the screens hear of it: its JPEG
// density is stamped with the page's resolution and a copy goes into the
// user's scan folder, made when it is missing (its path becomes the
// record's `filename2`; when no copy could be made, the reason goes into
// `copy_error` and the page stays in the temporary folder, where it can
// still go into a PDF). Its preview was made with the page (ScanPreview).
class ScanedImageSaver
{
public:
    // `userFolder` is the scan folder of the scan's settings; an empty one
    // means the user's picture folder. False when the page file is missing:
    // that page failed, and nothing is created for it.
    static bool save(UIStruct_ScanPara *para, const QString &userFolder, int dpi);

    // Sets the density of a JFIF file to `dpi` dots per inch both ways;
    // false (and the file untouched, or not created) for anything that is
    // not a JFIF file.
    static bool stampDensity(const QString &path, int dpi);
    // The user's first picture folder, or "" when the desktop names none.
    static QString defaultFolder();
};
