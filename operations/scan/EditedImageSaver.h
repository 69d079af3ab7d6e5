#pragma once

#include "UIStruct.h"

#include <QString>

#include <functional>

// Writes an edited copy of an image file (brightness, contrast, rotation)
// to another path; 0, or a failure code.
using ImageEditFunction = std::function<int(
    const QString &from, const QString &to, int brightness, int contrast, int angle)>;

// Saves an edited scan page and its preview, and refreshes the user's copy
// of it. No file the user keeps is ever deleted or left half written: every
// file is written beside its target under a temporary name and renamed over
// it, and only files inside the temporary scan folder are ever deleted.
class EditedImageSaver
{
public:
    // Without an edit function every save fails; an empty scan folder
    // allows no deletion at all.
    EditedImageSaver(ImageEditFunction edit, QString scanFolder);

    // 0 when both images and the user's copy were written, else the edit's
    // failure code or -1.
    int save(const UIStruct_image &image) const;

    // The preview beside a page file: "<folder>/prvw_<name>".
    static QString previewOf(const QString &file);

private:
    int editInto(const QString &from, const QString &to, const UIStruct_image &image) const;
    bool removeScanFile(const QString &path) const;

    ImageEditFunction m_edit;
    QString m_scanFolder;
};
