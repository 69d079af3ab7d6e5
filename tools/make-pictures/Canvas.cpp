#include "Canvas.h"

#include <cstdio>

Canvas::Canvas(int width, int height, QImage::Format format)
    : m_image(width, height, format)
{
    m_image.fill(format == QImage::Format_Grayscale8 ? Qt::white : Qt::transparent);
    m_painter.begin(&m_image);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

Canvas::~Canvas()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool Canvas::save(const QString &path, int jpegQuality)
{
    if (m_painter.isActive())
        m_painter.end();
    if (!m_image.save(path, nullptr, jpegQuality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}
