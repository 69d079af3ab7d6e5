/*
 * Paints a printer from plain shapes placed mostly by fractions of a given box, so one routine
 * serves several picture sizes, two finishes and models with or without a scanner. Painting runs
 * from back to front, and later shapes cover earlier ones. Pen and brush carry over from one shape
 * to the next, so moving a step can change its outline or fill. A picture that fails does not stop
 * the ones after it, but it makes the final result false.
 */
#include "PrinterPictures.h"

#include "Canvas.h"
#include "Palette.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace PrinterPictures {
namespace {

    // edge is the outline colour and also fills dark details such as the slot and the tray's grip;
    // trim fills the tray and the control panel.
    struct Finish
    {
        QColor body;
        QColor edge;
        QColor trim;
    };

    Finish darkFinish()
    {
        return { Palette::bodyDark(), Palette::bodyDarkEdge(), QColor(0x55, 0x59, 0x60) };
    }
    Finish lightFinish()
    {
        return { Palette::bodyLight(), Palette::bodyLightEdge(), QColor(0xDD, 0xE0, 0xE5) };
    }

    // The gradient lies in the coordinates of r, so the brush fits that rectangle and no other.
    // lighter(112) raises the brightness by 12 percent but caps at full: the light body, whose
    // brightest channel is 247 of 255, turns white at the top.
    QBrush bodyShade(const QRectF &r, const QColor &base)
    {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, base.lighter(112));
        g.setColorAt(1, base.darker(108));
        return g;
    }

    void floorShadow(QPainter &p, const QRectF &box)
    {
        QRadialGradient g(QPointF(box.center().x(), box.bottom()), box.width() * 0.55);
        g.setColorAt(0, QColor(0, 0, 0, 60));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(
            QPointF(box.center().x(), box.bottom()), box.width() * 0.55, box.height() * 0.06);
    }

    // A printer seen from the front in box; with a scanner it is an MFP with a
    // flatbed lid and a control panel, without it a compact printer with a
    // top output tray.
    void drawPrinter(QPainter &p, const QRectF &box, const Finish &f, bool scanner)
    {
        const qreal w = box.width(), h = box.height();
        // Takes fractions of the box: for the box (16, 20, 224, 224), rect(0.06, 0.30, 0.88, 0.64)
        // starts at (29.44, 87.2) and measures 197.12 by 143.36.
        auto rect = [&](qreal x, qreal y, qreal rw, qreal rh) {
            return QRectF(box.left() + x * w, box.top() + y * h, rw * w, rh * h);
        };
        floorShadow(p, rect(0.04, 0.0, 0.92, 0.97));

        // Both bodies end at 0.94 of the height, so the shadow fits either; the scanner's body
        // starts lower to leave room for the lid.
        const QRectF body = scanner ? rect(0.06, 0.30, 0.88, 0.64) : rect(0.08, 0.26, 0.84, 0.68);
        p.setPen(QPen(f.edge, 1.5));
        p.setBrush(bodyShade(body, f.body));
        p.drawRoundedRect(body, 0.05 * w, 0.05 * w);

        // paper tray at the bottom with its finger grip
        const QRectF tray(
            body.left() + 0.05 * w, body.bottom() - 0.16 * h, body.width() - 0.10 * w, 0.11 * h);
        p.setBrush(f.trim);
        p.drawRoundedRect(tray, 0.02 * w, 0.02 * w);
        p.setPen(Qt::NoPen);
        p.setBrush(f.edge);
        p.drawRoundedRect(
            QRectF(tray.center().x() - 0.08 * w, tray.top() + 0.03 * h, 0.16 * w, 0.025 * h), 3, 3);

        // output slot with a printed sheet coming out
        const QRectF slot(
            body.left() + 0.10 * w, body.top() + 0.14 * h, body.width() - 0.20 * w, 0.035 * h);
        p.setBrush(f.edge);
        p.drawRoundedRect(slot, 3, 3);
        // The sheet starts slightly above the slot and covers its middle, which makes it seem to
        // come out of it.
        const QRectF paper(
            slot.left() + 0.10 * w, slot.top() - 0.004 * h, slot.width() - 0.20 * w, 0.10 * h);
        p.setBrush(Qt::white);
        p.setPen(QPen(Palette::lightGrey(), 1));
        p.drawRect(paper);
        p.setPen(QPen(Palette::lightGrey(), 1.5));
        for (int i = 1; i <= 3; ++i)
            p.drawLine(QPointF(paper.left() + 0.04 * w, paper.top() + i * paper.height() / 4),
                QPointF(paper.right() - 0.04 * w, paper.top() + i * paper.height() / 4));

        // The lid reaches from 0.20 to 0.32 of the height and hides the body's top edge at 0.30,
        // so it has to be painted after the body.
        if (scanner) {
            // flatbed lid on top and the control panel at its front right
            const QRectF lid = rect(0.04, 0.20, 0.92, 0.12);
            p.setPen(QPen(f.edge, 1.5));
            p.setBrush(bodyShade(lid, f.body.lighter(106)));
            p.drawRoundedRect(lid, 0.04 * w, 0.04 * w);
            const QRectF panel(lid.right() - 0.34 * w, lid.bottom() + 0.02 * h, 0.28 * w, 0.07 * h);
            p.setBrush(f.trim);
            p.drawRoundedRect(panel, 4, 4);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x1E, 0x2A, 0x3A));
            p.drawRoundedRect(
                QRectF(panel.left() + 0.02 * w, panel.top() + 0.015 * h, 0.10 * w, 0.04 * h), 2, 2);
            p.setBrush(Palette::accent());
            p.drawEllipse(
                QPointF(panel.right() - 0.05 * w, panel.center().y()), 0.018 * w, 0.018 * w);
            p.setBrush(f.edge);
            p.drawEllipse(
                QPointF(panel.right() - 0.11 * w, panel.center().y()), 0.014 * w, 0.014 * w);
        } else {
            // recessed top output tray and a single start key
            const QRectF top = rect(0.18, 0.26, 0.64, 0.05);
            p.setPen(Qt::NoPen);
            p.setBrush(f.edge);
            p.drawRoundedRect(top, 4, 4);
            p.setBrush(Palette::accent());
            p.drawEllipse(
                QPointF(body.right() - 0.10 * w, body.top() + 0.07 * h), 0.022 * w, 0.022 * w);
        }
        // status light
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3C, 0xC8, 0x6E));
        p.drawEllipse(QPointF(body.left() + 0.08 * w, body.top() + 0.07 * h), 0.012 * w, 0.012 * w);
    }

    bool write(const QString &path, int width, int height, const QRectF &box, const Finish &f,
        bool scanner)
    {
        Canvas c(width, height);
        drawPrinter(c.painter(), box, f, scanner);
        return c.save(path);
    }

} // namespace

bool writeAll(const QString &dir)
{
    const QRectF square(16, 20, 224, 224);
    bool ok = write(dir + "/Dark.png", 256, 256, square, darkFinish(), true);
    // The call stands before && so that it runs even after a failure; with ok first it would be
    // skipped.
    ok = write(dir + "/Light.png", 256, 256, square, lightFinish(), true) && ok;
    ok = write(dir + "/Gvt.png", 256, 256, QRectF(24, 28, 208, 208), lightFinish(), false) && ok;
    // The box can start above the image because its top fifth stays empty: the lid begins at -8 +
    // 0.20 * 160 = 24.
    ok = write(dir + "/printer_main.png", 196, 156, QRectF(22, -8, 152, 160), lightFinish(), true)
        && ok;
    return ok;
}

} // namespace PrinterPictures
