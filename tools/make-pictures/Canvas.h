#pragma once

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QString>
#include <initializer_list>

// A transparent picture of a fixed size with an antialiased painter on it;
// save() writes it in the format its file name says.
class Canvas
{
public:
    Canvas(int width, int height, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    QPainter &painter() { return m_painter; }
    QImage &image() { return m_image; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // Returns false (and says why on stderr) when the file cannot be written.
    bool save(const QString &path, int jpegQuality = -1);

private:
    QImage m_image;
    QPainter m_painter;
};

// A pen of the given colour and width with round caps and joins.
QPen roundPen(const QColor &color, qreal width);

// A polygon from a brace list of points.
inline QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}
