#include "GuidePictures.h"

#include "Canvas.h"
#include "Palette.h"

#include <QPainterPath>
#include <QtMath>

namespace GuidePictures {
namespace {

    void arrow(QPainter &p, QPointF from, QPointF to, const QColor &color, qreal width)
    {
        p.setPen(roundPen(color, width));
        p.drawLine(from, to);
        const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF s(-d.y(), d.x());
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(poly({ to + d * width, to - d * width * 3 + s * width * 2.2,
            to - d * width * 3 - s * width * 2.2 }));
    }

    // A toner cartridge seen from the side, its long axis along the x axis.
    void cartridge(QPainter &p, const QRectF &r)
    {
        p.setPen(QPen(Palette::bodyDarkEdge(), 1.5));
        p.setBrush(Palette::bodyDark());
        p.drawRoundedRect(r, r.height() * 0.3, r.height() * 0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::accent());
        p.drawRoundedRect(QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.25,
                              r.width() * 0.45, r.height() * 0.5),
            4, 4);
        p.setBrush(Palette::bodyDarkEdge());
        p.drawRoundedRect(QRectF(r.right() - r.width() * 0.14, r.top() - r.height() * 0.18,
                              r.width() * 0.09, r.height() * 0.5),
            3, 3);
    }

    // A printer seen from its side with the front cover folded down.
    void openPrinter(QPainter &p, const QRectF &r)
    {
        p.setPen(QPen(Palette::bodyLightEdge(), 2));
        p.setBrush(Palette::bodyLight());
        p.drawRoundedRect(r, 10, 10);
        p.setBrush(QColor(0x2E, 0x31, 0x36));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(
            QRectF(r.left() + 10, r.top() + r.height() * 0.28, r.width() * 0.55, r.height() * 0.36),
            6, 6);
        // the cover, hinged at the bottom front
        QPainterPath cover;
        cover.moveTo(r.left() + 2, r.bottom() - 14);
        cover.lineTo(r.left() - r.width() * 0.30, r.bottom() - 4);
        cover.lineTo(r.left() - r.width() * 0.30, r.bottom() + 4);
        cover.lineTo(r.left() + 2, r.bottom() - 4);
        cover.closeSubpath();
        p.setPen(QPen(Palette::bodyLightEdge(), 2));
        p.setBrush(Palette::bodyLight().darker(104));
        p.drawPath(cover);
    }

    void padlock(QPainter &p, QPointF at, qreal size, bool open, const QColor &color)
    {
        const QRectF body(at.x() - size / 2, at.y(), size, size * 0.75);
        p.setPen(roundPen(color, size * 0.13));
        p.setBrush(Qt::NoBrush);
        const QRectF shackle(at.x() - size * 0.3, at.y() - size * 0.5, size * 0.6, size * 0.9);
        if (open) {
            p.drawArc(shackle.translated(size * 0.45, -size * 0.12), 0, 180 * 16);
            p.drawLine(QPointF(shackle.left() + size * 0.45, shackle.center().y() - size * 0.12),
                QPointF(shackle.left() + size * 0.45, shackle.center().y() + size * 0.05));
        } else {
            p.drawArc(shackle, 0, 180 * 16);
            p.drawLine(
                QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), at.y()));
            p.drawLine(
                QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), at.y()));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(body, 3, 3);
        p.setBrush(Qt::white);
        p.drawEllipse(
            QPointF(body.center().x(), body.center().y() - size * 0.05), size * 0.09, size * 0.09);
    }

    // Steps 1 and 3: the cartridge coming out of the open printer, unlocked,
    // or going in and locked.
    void cartridgeStep(Canvas &c, bool goingIn)
    {
        QPainter &p = c.painter();
        openPrinter(p, QRectF(goingIn ? 68 : 70, 44, 104, 112));
        cartridge(p, goingIn ? QRectF(74, 84, 64, 28) : QRectF(18, 84, 78, 30));
        if (goingIn)
            arrow(p, QPointF(12, 136), QPointF(72, 136), Palette::accent(), 3);
        else
            arrow(p, QPointF(92, 136), QPointF(26, 136), Palette::accent(), 3);
        padlock(p, QPointF(goingIn ? 34 : 40, 34), 24, !goingIn, Palette::accent());
    }

    void stepTakeOut(Canvas &c)
    {
        cartridgeStep(c, false);
    }

    void stepShake(Canvas &c)
    {
        QPainter &p = c.painter();
        p.save();
        p.translate(57, 86);
        p.rotate(-90);
        cartridge(p, QRectF(-62, -17, 124, 34));
        p.restore();
        // curved double arrows on both sides: shake from side to side
        p.setPen(roundPen(Palette::accent(), 3));
        p.setBrush(Qt::NoBrush);
        for (int side : { -1, 1 }) {
            const qreal x = 57 + side * 40;
            QPainterPath curve;
            curve.moveTo(x - side * 6, 40);
            curve.quadTo(x + side * 10, 86, x - side * 6, 132);
            p.drawPath(curve);
            p.setPen(Qt::NoPen);
            p.setBrush(Palette::accent());
            for (qreal y : { 40.0, 132.0 }) {
                const qreal dir = y < 86 ? -1 : 1;
                p.drawPolygon(poly({ QPointF(x - side * 6, y + dir * 8),
                    QPointF(x - side * 12, y - dir * 2), QPointF(x + side * 2, y - dir * 2) }));
            }
            p.setPen(roundPen(Palette::accent(), 3));
            p.setBrush(Qt::NoBrush);
        }
    }

    void stepPutIn(Canvas &c)
    {
        cartridgeStep(c, true);
    }

    void stepHoldKeys(Canvas &c)
    {
        QPainter &p = c.painter();
        // The printer's control panel: the two-digit display and the two keys.
        const QRectF panel(10, 36, 245, 140);
        p.setPen(QPen(Palette::bodyLightEdge(), 2));
        p.setBrush(Palette::bodyLight());
        p.drawRoundedRect(panel, 18, 18);
        const QRectF display(30, 70, 86, 62);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1E, 0x2A, 0x3A));
        p.drawRoundedRect(display, 8, 8);
        QFont digits;
        digits.setPixelSize(40);
        digits.setBold(true);
        digits.setFamily(QStringLiteral("DejaVu Sans Mono"));
        p.setFont(digits);
        p.setPen(QColor(0x7C, 0xF0, 0xA0));
        p.drawText(display, Qt::AlignCenter, QStringLiteral("66"));
        const QPointF keys[] = { QPointF(156, 102), QPointF(222, 102) };
        for (int i = 0; i < 2; ++i) {
            // rings around the keys: press and hold both
            for (int ring = 0; ring < 2; ++ring) {
                QColor color = Palette::accent();
                color.setAlphaF(ring ? 0.25 : 0.5);
                p.setPen(QPen(color, 2));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(keys[i], 24 + ring * 6, 24 + ring * 6);
            }
            p.setPen(QPen(Palette::bodyLightEdge(), 1.5));
            p.setBrush(Qt::white);
            p.drawEllipse(keys[i], 20, 20);
            p.setPen(QPen(Palette::ink(), 1.8));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(keys[i], 10, 10);
            p.drawLine(keys[i] - QPointF(5.5, 0), keys[i] + QPointF(5.5, 0));
            if (i == 0)
                p.drawLine(keys[i] - QPointF(0, 5.5), keys[i] + QPointF(0, 5.5));
        }
        // a clock face above the keys for the hold time
        const QPointF clock(190, 20);
        p.setPen(roundPen(Palette::accent(), 2));
        p.setBrush(Qt::white);
        p.drawEllipse(clock, 12, 12);
        p.drawLine(clock, clock + QPointF(0, -7));
        p.drawLine(clock, clock + QPointF(5, 3));
    }

} // namespace

bool writeAll(const QString &dir)
{
    struct Step
    {
        const char *name;
        int width;
        int height;
        void (*draw)(Canvas &);
    };
    const Step steps[] = {
        { "resetToner1.png", 181, 182, stepTakeOut },
        { "resetToner2.png", 115, 171, stepShake },
        { "resetToner3.png", 178, 180, stepPutIn },
        { "resetToner4.png", 265, 211, stepHoldKeys },
    };
    bool ok = true;
    for (const Step &step : steps) {
        Canvas c(step.width, step.height);
        step.draw(c);
        ok = c.save(dir + QLatin1Char('/') + QLatin1String(step.name)) && ok;
    }
    return ok;
}

} // namespace GuidePictures
