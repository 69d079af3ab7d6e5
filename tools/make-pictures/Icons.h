#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

// The small pictures of the screens: toolbar and window icons, marks, the
// busy ring and the tool icons of the page editor. Each writes one file.
namespace Icons {
bool writeAll(const QString &dir);

// A printer seen from the front, drawn with strokes into box; shared by the
// window icon, the toolbar icon and the plain printer icon.
void printerGlyph(QPainter &p, const QRectF &box, const QColor &stroke, qreal penWidth);
} // namespace Icons
