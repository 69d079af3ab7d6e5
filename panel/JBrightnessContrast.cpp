#include "JBrightnessContrast.h"

#include "files/FileTimeStamp.h"
#include "scan/BrightnessContrast.h"

#include <QDateTime>
#include <QPainter>
#include <QTransform>

JBrightnessContrast::JBrightnessContrast(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{ }

JBrightnessContrast::~JBrightnessContrast() = default;

void JBrightnessContrast::setBrightness(double brightness)
{
    m_brightness = brightness;
    updateContrastBrightnessChanged(m_contrast, m_brightness);
    emit brightnessChanged(brightness);
}

void JBrightnessContrast::setContrast(double contrast)
{
    m_contrast = contrast;
    updateContrastBrightnessChanged(m_contrast, m_brightness);
    emit contrastChanged(contrast);
}

void JBrightnessContrast::setAngle(double angle)
{
    m_angle = angle;
    updateAngle(angle);
    emit angleChanged(angle);
}

void JBrightnessContrast::setSource(const QString &source)
{
    m_source = source;
    open(source);
}

bool JBrightnessContrast::open(const QString &strPath)
{
    if (strPath.isEmpty())
        return false;
    m_original = QImage(strPath);
    updateContrastBrightnessChanged(m_contrast, m_brightness);
    return true;
}

void JBrightnessContrast::save(const QString &dest)
{
    if (m_image.isNull())
        return;
    const QString base = dest.isEmpty() ? QStringLiteral(".\\") : dest;
    m_image.save(
        base + QLatin1Char('_') + fileTimeStamp(QStringLiteral("yyyy-MM-dd_hhmmsszzz.jpg")), "JPG");
}

void JBrightnessContrast::updateAngle(double angle)
{
    const QTransform turn = QTransform().rotate(angle);
    if (!m_original.isNull())
        m_original = m_original.transformed(turn, Qt::FastTransformation);
    if (!m_image.isNull())
        m_image = m_image.transformed(turn, Qt::FastTransformation);
    repaint();
}

void JBrightnessContrast::updateContrastBrightnessChanged(double contrast, double brightness)
{
    m_image = m_original.copy();
    if (brightness != BrightnessContrast::neutral || contrast != BrightnessContrast::neutral)
        BrightnessContrast::applyBrightnessContrast(&m_image, brightness, contrast);
    // Back at 50/50 the plain picture shows at once too, not only at the
    // next repaint someone asks for.
    repaint();
}

void JBrightnessContrast::beginUpdate()
{
    if (m_batch == 0)
        m_batch = 1;
}

void JBrightnessContrast::endUpdate()
{
    if (m_batch > 0)
        --m_batch;
    if (m_batch == 0)
        update();
}

void JBrightnessContrast::repaint()
{
    if (m_batch == 0)
        update();
}

void JBrightnessContrast::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    // Qt ignores the old high-quality hint; plain antialiasing stands for it.
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->drawImage(QRect(0, 0, int(width()), int(height())), m_image);
}
