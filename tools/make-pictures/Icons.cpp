#include "Icons.h"

#include "Canvas.h"
#include "Palette.h"

#include <QPainterPath>
#include <QtMath>

#include <functional>
#include <vector>

namespace Icons {

void printerGlyph(QPainter &p, const QRectF &box, const QColor &stroke, qreal penWidth)
{
    const qreal w = box.width(), h = box.height();
    auto at = [&](qreal fx, qreal fy) { return QPointF(box.left() + fx * w, box.top() + fy * h); };
    p.save();
    p.setPen(roundPen(stroke, penWidth));
    p.setBrush(Qt::NoBrush);
    // paper going in at the top, body, paper coming out at the bottom
    p.drawPolyline(poly({ at(0.27, 0.36), at(0.27, 0.06), at(0.73, 0.06), at(0.73, 0.36) }));
    QPainterPath body;
    body.addRoundedRect(QRectF(at(0.06, 0.36), at(0.94, 0.76)), 0.08 * w, 0.08 * w);
    p.drawPath(body);
    p.drawPolyline(poly({ at(0.27, 0.62), at(0.27, 0.94), at(0.73, 0.94), at(0.73, 0.62) }));
    p.drawLine(at(0.20, 0.62), at(0.80, 0.62));
    p.setBrush(stroke);
    p.setPen(Qt::NoPen);
    p.drawEllipse(at(0.80, 0.47), 0.04 * w, 0.04 * w);
    p.restore();
}

namespace {

    using Draw = std::function<void(Canvas &)>;

    struct Picture
    {
        const char *name;
        int width;
        int height;
        Draw draw;
    };

    QRectF inset(const Canvas &c, qreal by)
    {
        return QRectF(by, by, c.width() - 2 * by, c.height() - 2 * by);
    }

    void exclamation(QPainter &p, const QRectF &circle, const QColor &fill)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(circle);
        const QPointF c = circle.center();
        const qreal r = circle.width() / 2;
        p.setPen(roundPen(Qt::white, r * 0.2));
        p.drawLine(QPointF(c.x(), c.y() - r * 0.5), QPointF(c.x(), c.y() + r * 0.12));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(c.x(), c.y() + r * 0.45), r * 0.12, r * 0.12);
    }

    void sheet(
        QPainter &p, const QRectF &r, const QColor &stroke, qreal penWidth, const QColor &fill)
    {
        const qreal fold = r.width() * 0.3;
        QPainterPath path;
        path.moveTo(r.topLeft());
        path.lineTo(r.right() - fold, r.top());
        path.lineTo(r.right(), r.top() + fold);
        path.lineTo(r.bottomRight());
        path.lineTo(r.bottomLeft());
        path.closeSubpath();
        p.setPen(roundPen(stroke, penWidth));
        p.setBrush(fill);
        p.drawPath(path);
        p.drawPolyline(poly({ QPointF(r.right() - fold, r.top()),
            QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold) }));
    }

    void sun(QPainter &p, const QRectF &box, const QColor &color)
    {
        const QPointF c = box.center();
        const qreal r = box.width() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(c, r * 0.38, r * 0.38);
        p.setPen(roundPen(color, r * 0.13));
        for (int i = 0; i < 8; ++i) {
            const qreal a = qDegreesToRadians(45.0 * i);
            p.drawLine(
                c + QPointF(qCos(a), qSin(a)) * r * 0.62, c + QPointF(qCos(a), qSin(a)) * r * 0.88);
        }
    }

    void contrastMark(QPainter &p, const QRectF &box, const QColor &color)
    {
        const qreal pen = box.width() * 0.09;
        const QRectF circle = box.adjusted(pen, pen, -pen, -pen);
        p.setPen(roundPen(color, pen));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        QPainterPath half;
        half.moveTo(circle.center());
        half.arcTo(circle, 90, 180);
        half.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(half);
    }

    void chevron(QPainter &p, const Canvas &c, bool right)
    {
        const qreal w = c.width(), h = c.height();
        const qreal tip = right ? w * 0.72 : w * 0.28, tail = right ? w * 0.30 : w * 0.70;
        p.setPen(roundPen(Palette::grey(), 1.6));
        p.drawPolyline(
            poly({ QPointF(tail, h * 0.34), QPointF(tip, h * 0.5), QPointF(tail, h * 0.66) }));
    }

    void plusMinus(QPainter &p, const Canvas &c, bool plus)
    {
        const QRectF circle = inset(c, 0.75);
        p.setPen(roundPen(Palette::grey(), 1.2));
        p.setBrush(Qt::white);
        p.drawEllipse(circle);
        const QPointF m = circle.center();
        p.setPen(roundPen(Palette::ink(), 1.4));
        p.drawLine(m - QPointF(3.5, 0), m + QPointF(3.5, 0));
        if (plus)
            p.drawLine(m - QPointF(0, 3.5), m + QPointF(0, 3.5));
    }

    void busyRing(QPainter &p, const Canvas &c)
    {
        // A ring whose stroke fades towards its tail; turning it reads as motion.
        const QRectF ring = inset(c, 5);
        const int steps = 60;
        for (int i = 0; i < steps; ++i) {
            QColor color = Palette::accent();
            color.setAlphaF(0.08 + 0.92 * i / (steps - 1));
            p.setPen(QPen(color, 5, Qt::SolidLine, i == steps - 1 ? Qt::RoundCap : Qt::FlatCap));
            const int start = 90 * 16 - i * (300 * 16 / steps);
            p.drawArc(ring, start, -(300 * 16 / steps) - (i == steps - 1 ? 0 : 8));
        }
    }

    void eye(QPainter &p, const Canvas &c)
    {
        const qreal w = c.width(), h = c.height();
        QPainterPath lid;
        lid.moveTo(w * 0.1, h * 0.5);
        lid.quadTo(w * 0.5, h * 0.08, w * 0.9, h * 0.5);
        lid.quadTo(w * 0.5, h * 0.92, w * 0.1, h * 0.5);
        p.setPen(roundPen(Palette::grey(), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(lid);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::grey());
        p.drawEllipse(QPointF(w * 0.5, h * 0.5), w * 0.13, w * 0.13);
    }

    void trashCan(QPainter &p, const Canvas &c)
    {
        const qreal w = c.width(), h = c.height();
        p.setPen(roundPen(Palette::ink(), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(w * 0.18, h * 0.26), QPointF(w * 0.82, h * 0.26));
        p.drawPolyline(poly({ QPointF(w * 0.38, h * 0.26), QPointF(w * 0.40, h * 0.14),
            QPointF(w * 0.60, h * 0.14), QPointF(w * 0.62, h * 0.26) }));
        p.drawPolyline(poly({ QPointF(w * 0.26, h * 0.26), QPointF(w * 0.30, h * 0.86),
            QPointF(w * 0.70, h * 0.86), QPointF(w * 0.74, h * 0.26) }));
        p.drawLine(QPointF(w * 0.43, h * 0.40), QPointF(w * 0.43, h * 0.72));
        p.drawLine(QPointF(w * 0.57, h * 0.40), QPointF(w * 0.57, h * 0.72));
    }

    void rotateArrow(QPainter &p, const Canvas &c)
    {
        const QRectF arc = inset(c, 4);
        p.setPen(roundPen(Palette::ink(), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(arc, 100 * 16, -290 * 16);
        // arrow head at the arc's start, pointing along the turn
        const qreal a = qDegreesToRadians(100.0);
        const QPointF tip(arc.center().x() + qCos(a) * arc.width() / 2,
            arc.center().y() - qSin(a) * arc.height() / 2);
        p.setBrush(Palette::ink());
        p.setPen(Qt::NoPen);
        p.drawPolygon(
            poly({ tip + QPointF(4.5, 0), tip + QPointF(-1.5, -4), tip + QPointF(-1.5, 4) }));
    }

    void wifiArcs(QPainter &p, const Canvas &c)
    {
        const QPointF base(c.width() / 2.0, c.height() * 0.80);
        p.setPen(roundPen(Palette::ink(), 1.8));
        p.setBrush(Qt::NoBrush);
        for (qreal r : { 5.5, 10.5, 15.5 })
            p.drawArc(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::ink());
        p.drawEllipse(base, 1.8, 1.8);
    }

    void bubblePointer(QPainter &p, const Canvas &c)
    {
        // Joins the edit bubble below to the tool above it; white like the bubble.
        const qreal w = c.width(), h = c.height();
        QPainterPath tri;
        tri.moveTo(0, h);
        tri.lineTo(w / 2 - 2, 1);
        tri.quadTo(w / 2, 0, w / 2 + 2, 1);
        tri.lineTo(w, h);
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(tri);
    }

    void appIcon(QPainter &p, const Canvas &c)
    {
        QPainterPath tile;
        tile.addRoundedRect(inset(c, 1.5), 15, 15);
        QLinearGradient shade(0, 0, 0, c.height());
        shade.setColorAt(0, Palette::accent().lighter(125));
        shade.setColorAt(1, Palette::accent());
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawPath(tile);
        printerGlyph(p, QRectF(14, 15, 39, 37), Qt::white, 3.2);
    }

    void scanGuide(QPainter &p, const Canvas &c)
    {
        // The scanner glass seen from above with the cover open: the sheet goes
        // face down against the corner marked by the arrow.
        const qreal w = c.width();
        QPainterPath bed;
        bed.addRoundedRect(QRectF(16, 40, w - 32, 176), 14, 14);
        p.setPen(roundPen(Palette::bodyLightEdge(), 2));
        p.setBrush(Palette::bodyLight());
        p.drawPath(bed);
        const QRectF glass(30, 54, w - 60, 148);
        p.setPen(roundPen(Palette::grey(), 1.5));
        p.setBrush(QColor(0xDD, 0xE9, 0xF2));
        p.drawRoundedRect(glass, 4, 4);
        QPainterPath lid;
        lid.addRoundedRect(QRectF(16, 18, w - 32, 18), 6, 6);
        p.setPen(roundPen(Palette::bodyLightEdge(), 2));
        p.setBrush(Palette::bodyLight().darker(104));
        p.drawPath(lid);
        const QRectF doc(glass.left() + 2, glass.top() + 2, 96, 128);
        sheet(p, doc, Palette::accent(), 1.6, Qt::white);
        p.setPen(roundPen(Palette::lightGrey(), 2));
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(doc.left() + 14, doc.top() + 40 + 14 * i),
                QPointF(doc.right() - 14, doc.top() + 40 + 14 * i));
        // corner mark and the arrow pointing at it
        p.setPen(roundPen(Palette::accent(), 3));
        p.drawPolyline(poly({ glass.topLeft() + QPointF(0, 26), glass.topLeft(),
            glass.topLeft() + QPointF(26, 0) }));
        const QPointF from(glass.right() - 24, glass.bottom() - 22),
            to(doc.right() + 14, doc.bottom() - 18);
        p.drawLine(from, to);
        const QPointF dir = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF side(-dir.y(), dir.x());
        p.setBrush(Palette::accent());
        p.setPen(Qt::NoPen);
        p.drawPolygon(poly({ to + dir * 4, to - dir * 9 + side * 6, to - dir * 9 - side * 6 }));
    }

    void banner(QPainter &p, const Canvas &c, bool toner)
    {
        QPainterPath card;
        card.addRoundedRect(inset(c, 0), 16, 16);
        QLinearGradient bg(0, 0, c.width(), c.height());
        bg.setColorAt(0, Palette::accentLight());
        bg.setColorAt(1, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawPath(card);
        if (toner) {
            // a toner cartridge lying across the card
            QPainterPath cart;
            cart.addRoundedRect(QRectF(70, 74, 200, 56), 14, 14);
            p.setBrush(Palette::bodyDark());
            p.drawPath(cart);
            p.setBrush(Palette::accent());
            p.drawRoundedRect(QRectF(92, 88, 96, 28), 8, 8);
            p.setBrush(Palette::bodyDarkEdge());
            p.drawRoundedRect(QRectF(246, 84, 14, 36), 4, 4);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawEllipse(QPointF(214, 102), 7, 7);
        } else {
            // a guide booklet and a question mark
            sheet(p, QRectF(96, 36, 96, 124), Palette::accent(), 2.5, Qt::white);
            p.setPen(roundPen(Palette::lightGrey(), 3));
            for (int i = 0; i < 5; ++i)
                p.drawLine(QPointF(112, 84 + 14 * i), QPointF(176, 84 + 14 * i));
            p.setPen(Qt::NoPen);
            p.setBrush(Palette::accent());
            p.drawEllipse(QPointF(236, 78), 34, 34);
            QFont font;
            font.setPixelSize(44);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(202, 44, 68, 68), Qt::AlignCenter, QStringLiteral("?"));
        }
    }

    const std::vector<Picture> &pictures()
    {
        static const std::vector<Picture> list = {
            { "app.png", 67, 67, [](Canvas &c) { appIcon(c.painter(), c); } },
            { "appicon_printer.png", 16, 17,
                [](Canvas &c) {
                    printerGlyph(c.painter(), QRectF(0.5, 1, 15, 15), Palette::accent(), 1.3);
                } },
            { "printer.png", 20, 19,
                [](Canvas &c) {
                    printerGlyph(c.painter(), QRectF(1, 1, 18, 17), Palette::ink(), 1.4);
                } },
            { "copy.png", 18, 18,
                [](Canvas &c) {
                    sheet(c.painter(), QRectF(1, 1, 10.5, 13), Palette::accent(), 1.3, Qt::white);
                    sheet(c.painter(), QRectF(6.5, 4, 10.5, 13), Palette::accent(), 1.3, Qt::white);
                } },
            { "scan.png", 20, 20,
                [](Canvas &c) {
                    QPainter &p = c.painter();
                    sheet(p, QRectF(3.5, 1.5, 13, 17), Palette::accent(), 1.3, Qt::white);
                    p.setPen(roundPen(Palette::accent(), 2));
                    p.drawLine(QPointF(1, 10), QPointF(19, 10));
                } },
            { "fail.png", 24, 24,
                [](Canvas &c) { exclamation(c.painter(), inset(c, 2), Palette::error()); } },
            { "filled.png", 36, 36,
                [](Canvas &c) { exclamation(c.painter(), inset(c, 2), Palette::warning()); } },
            { "tonerInfo.png", 16, 16,
                [](Canvas &c) {
                    QPainter &p = c.painter();
                    p.setPen(roundPen(Palette::grey(), 1.2));
                    p.drawEllipse(inset(c, 1));
                    p.drawLine(QPointF(8, 7), QPointF(8, 11.5));
                    p.setPen(Qt::NoPen);
                    p.setBrush(Palette::grey());
                    p.drawEllipse(QPointF(8, 4.8), 0.9, 0.9);
                } },
            { "busyRefresh.png", 50, 50, [](Canvas &c) { busyRing(c.painter(), c); } },
            { "password.png", 24, 24, [](Canvas &c) { eye(c.painter(), c); } },
            { "plus.png", 15, 15, [](Canvas &c) { plusMinus(c.painter(), c, true); } },
            { "minus.png", 15, 15, [](Canvas &c) { plusMinus(c.painter(), c, false); } },
            { "arrowright.png", 12, 24, [](Canvas &c) { chevron(c.painter(), c, true); } },
            { "arrowleft.png", 12, 24, [](Canvas &c) { chevron(c.painter(), c, false); } },
            { "selected.png", 24, 24,
                [](Canvas &c) {
                    QPainter &p = c.painter();
                    p.setPen(Qt::NoPen);
                    p.setBrush(Palette::accent());
                    p.drawEllipse(inset(c, 2));
                    p.setPen(roundPen(Qt::white, 2));
                    p.drawPolyline(
                        poly({ QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9) }));
                } },
            { "unselected.png", 24, 24,
                [](Canvas &c) {
                    QPainter &p = c.painter();
                    p.setPen(roundPen(Palette::grey(), 1.5));
                    p.setBrush(QColor(255, 255, 255, 220));
                    p.drawEllipse(inset(c, 2.5));
                } },
            { "who_selected.png", 35, 11, [](Canvas &c) { bubblePointer(c.painter(), c); } },
            { "delete.png", 24, 24, [](Canvas &c) { trashCan(c.painter(), c); } },
            { "rotate.png", 22, 22, [](Canvas &c) { rotateArrow(c.painter(), c); } },
            { "brightness_selected.png", 26, 26,
                [](Canvas &c) { sun(c.painter(), inset(c, 1), Palette::accent()); } },
            { "brightness_unselected.png", 26, 26,
                [](Canvas &c) { sun(c.painter(), inset(c, 1), Palette::ink()); } },
            { "contrast_selected.png", 20, 20,
                [](Canvas &c) { contrastMark(c.painter(), inset(c, 1), Palette::accent()); } },
            { "contrast_unselected.png", 24, 24,
                [](Canvas &c) { contrastMark(c.painter(), inset(c, 3), Palette::ink()); } },
            { "wifi.png", 24, 24, [](Canvas &c) { wifiArcs(c.painter(), c); } },
            { "scanguide.png", 242, 242, [](Canvas &c) { scanGuide(c.painter(), c); } },
            { "toner.png", 340, 192, [](Canvas &c) { banner(c.painter(), c, true); } },
            { "help.png", 340, 192, [](Canvas &c) { banner(c.painter(), c, false); } },
        };
        return list;
    }

} // namespace

bool writeAll(const QString &dir)
{
    bool ok = true;
    for (const Picture &picture : pictures()) {
        Canvas canvas(picture.width, picture.height);
        picture.draw(canvas);
        ok = canvas.save(dir + QLatin1Char('/') + QLatin1String(picture.name)) && ok;
    }
    return ok;
}

} // namespace Icons
