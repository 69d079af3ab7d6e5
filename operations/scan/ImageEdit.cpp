/*
 * Loads a page, adjusts its brightness and contrast in place, turns the result and saves it, so
 * the source file is only read.
 */
#include "scan/ImageEdit.h"

#include "scan/BrightnessContrast.h"

#include <QDebug>
#include <QImage>
#include <QTransform>

int saveEditedImage(
    const QString &source, const QString &target, int brightness, int contrast, int angle)
{
    QImage image(source);
    if (image.isNull())
        return -1;
    const int rc = BrightnessContrast::adjustImage(&image, brightness, contrast);
    // A quarter turn swaps width and height; a slanted one enlarges the picture to hold its
    // corners.
    if (rc == 0 && angle != 0)
        image = image.transformed(QTransform().rotate(angle, Qt::ZAxis), Qt::FastTransformation);
    if (!image.save(target)) {
        qDebug() << "[saveEditedImage] cannot write" << target;
        return -1;
    }
    return rc;
}
