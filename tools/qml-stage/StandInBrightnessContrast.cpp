/*
 * Shows an opened picture scaled to the item's size and counts the repaints asked for. Opening a
 * file or changing the values repaints at once, except between beginUpdate and endUpdate, where
 * the changes wait for one repaint at the end.
 */
#include "StandInBrightnessContrast.h"

#include <QPainter>

StandInBrightnessContrast::StandInBrightnessContrast(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{ }

void StandInBrightnessContrast::setSource(const QString &source)
{
    m_source = source;
    open(source);
}

bool StandInBrightnessContrast::open(const QString &path)
{
    // An empty path keeps the previous picture and path.
    if (path.isEmpty())
        return false;
    m_openedPath = path;
    // A file that can't be read leaves a null image, which paint() skips; the result is still
    // true.
    m_image.load(path);
    if (m_batch == 0)
        repaint();
    return true;
}

void StandInBrightnessContrast::endUpdate()
{
    // A flag, not a depth: one endUpdate closes any number of beginUpdate calls.
    m_batch = 0;
    repaint();
}

void StandInBrightnessContrast::updateContrastBrightnessChanged(double contrast, double brightness)
{
    m_contrast = contrast;
    m_brightness = brightness;
    if (m_batch == 0)
        repaint();
}

void StandInBrightnessContrast::repaint()
{
    ++m_repaints;
    update();
}

void StandInBrightnessContrast::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, int(width()), int(height())), m_image);
}
