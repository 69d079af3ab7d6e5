/*
 * Draws print test pages as grey JPEG pictures, from the top of the page downwards. A layout
 * object turns points and millimetres into pixels, and the block functions take the y where they
 * start and return the y where the next block may start, so a block can grow without the others
 * being edited. The line patterns are sized in pixels instead, as they test single dots. The
 * painter's pen, brush and font are shared by the blocks, so a function has to set what it needs
 * before it draws.
 */
#include "TestPage.h"

#include "Canvas.h"

#include <QFont>
#include <QPainterPath>
#include <QtMath>

namespace TestPage {
namespace {

    // JPEG quality of the checked-in pages: the patterns stay sharp at print
    // size while the five pages together stay a few megabytes.
    constexpr int kJpegQuality = 45;

    class PageLayout
    {
    public:
        // The scale comes from the width alone: 4375 pixels give about 600 dots per inch, 2480
        // about 340 and 2100 about 288. Text of 8 points is therefore about 67, 38 and 32 pixels
        // high, and the blocks keep their proportions on each page.
        explicit PageLayout(const Canvas &c)
            : m_width(c.width())
            , m_height(c.height())
            , m_dpi(c.width() / 7.29) // every page spans the same printable width
        { }
        qreal px(qreal points) const { return points * m_dpi / 72.0; }
        qreal mm(qreal millimetres) const { return millimetres * m_dpi / 25.4; }
        qreal width() const { return m_width; }
        qreal height() const { return m_height; }
        qreal margin() const { return mm(6); }

    private:
        qreal m_width;
        qreal m_height;
        qreal m_dpi;
    };

    // The size is set in pixels because a point size would be resolved with the image's own
    // resolution, not with the layout's. Qt refuses a pixel size below 1, hence the lower bound.
    QFont font(const PageLayout &l, qreal points, bool bold = false)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(qMax(1, qRound(l.px(points))));
        f.setBold(bold);
        return f;
    }

    // Leaves its own pen and font set in the painter, so a caller that strokes lines afterwards
    // has to set its pen again.
    void label(QPainter &p, const PageLayout &l, const QRectF &r, const QString &text,
        qreal points = 8, int align = Qt::AlignLeft | Qt::AlignVCenter)
    {
        p.setPen(Qt::black);
        p.setFont(font(l, points));
        p.drawText(r, align, text);
    }

    void margins(QPainter &p, const PageLayout &l)
    {
        const qreal m = l.margin();
        p.setPen(QPen(Qt::black, qMax(1.0, l.px(0.5))));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(m, m, l.width() - 2 * m, l.height() - 2 * m));
        // corner marks at the very edge of the printable area
        const qreal len = l.mm(8);
        p.setPen(QPen(Qt::black, qMax(2.0, l.px(1.2))));
        const QPointF corners[]
            = { { 0, 0 }, { l.width(), 0 }, { 0, l.height() }, { l.width(), l.height() } };
        for (const QPointF &c : corners) {
            // The signs turn both arms inwards: the top right corner gets sx = -1 and sy = 1.
            // Comparing with 0 is exact, as the corners hold a literal 0. The start point lies 1
            // point inside, more than half of the 1.2 point stroke, so the mark is not cut off.
            const qreal sx = c.x() == 0 ? 1 : -1, sy = c.y() == 0 ? 1 : -1;
            const QPointF at = c + QPointF(sx * l.px(1), sy * l.px(1));
            p.drawLine(at, at + QPointF(sx * len, 0));
            p.drawLine(at, at + QPointF(0, sy * len));
        }
        // millimetre rulers along the top and the left edge inside the frame
        p.setPen(QPen(Qt::black, qMax(1.0, l.px(0.4))));
        // Ten is tested before five because multiples of ten are also multiples of five: 10 gets a
        // 4 mm tick, 15 gets 2.5 and 12 gets 1.5. Computing x from i keeps rounding errors from
        // adding up.
        for (int i = 0; l.mm(i) < l.width() - 2 * m; ++i) {
            const qreal x = m + l.mm(i), tick = l.mm(i % 10 == 0 ? 4 : i % 5 == 0 ? 2.5 : 1.5);
            p.drawLine(QPointF(x, m), QPointF(x, m + tick));
        }
        for (int i = 0; l.mm(i) < l.height() - 2 * m; ++i) {
            const qreal y = m + l.mm(i), tick = l.mm(i % 10 == 0 ? 4 : i % 5 == 0 ? 2.5 : 1.5);
            p.drawLine(QPointF(m, y), QPointF(m + tick, y));
        }
    }

    qreal heading(QPainter &p, const PageLayout &l, const QString &model, qreal top)
    {
        p.setPen(Qt::black);
        p.setFont(font(l, 26, true));
        const QRectF title(0, top, l.width(), l.px(36));
        p.drawText(title, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Test page"));
        p.setFont(font(l, 14));
        const QRectF sub(0, title.bottom(), l.width(), l.px(22));
        p.drawText(sub, Qt::AlignHCenter | Qt::AlignVCenter, model);
        return sub.bottom() + l.px(16);
    }

    // The text starts 12 mm inside the frame, clear of the 4 mm ruler ticks. The returned y lies 7
    // points below the rule.
    qreal section(QPainter &p, const PageLayout &l, const QString &name, qreal top)
    {
        const qreal left = l.margin() + l.mm(12);
        p.setFont(font(l, 11, true));
        p.setPen(Qt::black);
        p.drawText(QRectF(left, top, l.width() - 2 * left, l.px(16)),
            Qt::AlignLeft | Qt::AlignVCenter, name);
        p.setPen(QPen(Qt::black, qMax(1.0, l.px(0.3))));
        p.drawLine(QPointF(left, top + l.px(17)), QPointF(l.width() - left, top + l.px(17)));
        return top + l.px(24);
    }

    qreal greyRamp(QPainter &p, const PageLayout &l, qreal top)
    {
        const qreal left = l.margin() + l.mm(12), span = l.width() - 2 * left;
        const qreal patch = span / 11, h = l.mm(12);
        for (int i = 0; i <= 10; ++i) {
            // Percent means ink, so the value falls as i rises: 0 gives 255, 5 gives 255 - 128 =
            // 127 and 10 gives 0.
            const int grey = 255 - qRound(255 * i / 10.0);
            const QRectF r(left + i * patch, top, patch, h);
            p.fillRect(r, QColor(grey, grey, grey));
            label(p, l, QRectF(r.left(), r.bottom(), patch, l.px(12)),
                QString::number(i * 10) + "%", 7, Qt::AlignHCenter | Qt::AlignVCenter);
        }
        // The labels have replaced the pen, and a brush left set here would paint over the
        // patches.
        p.setPen(QPen(Qt::black, qMax(1.0, l.px(0.3))));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(left, top, span, h));
        const qreal barTop = top + h + l.px(16);
        QLinearGradient ramp(left, 0, left + span, 0);
        ramp.setColorAt(0, Qt::white);
        ramp.setColorAt(1, Qt::black);
        p.fillRect(QRectF(left, barTop, span, l.mm(6)), ramp);
        p.drawRect(QRectF(left, barTop, span, l.mm(6)));
        return barTop + l.mm(6) + l.px(18);
    }

    // A line of the same pixel width differs on paper between pages: 1 px is about 0.042 mm on the
    // page 4375 pixels wide and 0.088 mm on the one 2100 wide. The lines are filled rectangles
    // without a pen, as an outline would widen them.
    qreal lineWidths(QPainter &p, const PageLayout &l, qreal top)
    {
        // device pixels, so the widths are what the printer must reproduce
        const int widths[] = { 1, 2, 3, 4, 6, 8 };
        const qreal left = l.margin() + l.mm(12), span = l.width() - 2 * left;
        const qreal column = span / 6, h = l.mm(18);
        // The 6 here and in column has to match the number of entries in widths.
        for (int i = 0; i < 6; ++i) {
            const qreal x = left + i * column;
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (int k = 0; k < 4; ++k) // horizontal lines
                p.drawRect(QRectF(x + l.mm(2), top + k * l.mm(3), column * 0.42, widths[i]));
            for (int k = 0; k < 4; ++k) // vertical lines
                p.drawRect(QRectF(x + column * 0.55 + k * l.mm(2.5), top, widths[i], h * 0.62));
            label(p, l, QRectF(x, top + h * 0.7, column, l.px(12)), QString("%1 px").arg(widths[i]),
                7, Qt::AlignHCenter | Qt::AlignVCenter);
        }
        return top + h + l.px(10);
    }

    // Bars and gaps are both pitch wide, and a bar that would cross the far edge is left out.
    // Rounding puts the bars on whole pixels; as the step is a whole number, they shift alike:
    // with pitch 2, 10.4, 14.4 and 18.4 become 10, 14 and 18. pitch must be at least 1, or the
    // loop would not advance.
    void linePairs(QPainter &p, const QRectF &r, int pitch, bool vertical)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        if (vertical) {
            for (qreal x = r.left(); x + pitch <= r.right(); x += 2 * pitch)
                p.drawRect(QRectF(qRound(x), r.top(), pitch, r.height()));
        } else {
            for (qreal y = r.top(); y + pitch <= r.bottom(); y += 2 * pitch)
                p.drawRect(QRectF(r.left(), qRound(y), r.width(), pitch));
        }
    }

    // 36 black wedges of 5 degrees alternate with white gaps of 5 degrees. They narrow towards the
    // centre, down to about one pixel at a radius of 11.5 pixels, so the spot where they merge
    // shows how fine the print is.
    void star(QPainter &p, QPointF c, qreal radius)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const int wedges = 36;
        for (int i = 0; i < wedges; ++i) {
            QPainterPath w;
            w.moveTo(c);
            w.arcTo(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius),
                i * 360.0 / wedges, 180.0 / wedges);
            w.closeSubpath();
            p.drawPath(w);
        }
        // Without this the circle would be filled and hide the wedges.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(c, radius, radius);
    }

    qreal resolution(QPainter &p, const PageLayout &l, qreal top)
    {
        const qreal left = l.margin() + l.mm(12), span = l.width() - 2 * left;
        const qreal box = l.mm(12);
        const int pitches[] = { 1, 2, 3, 4 };
        for (int i = 0; i < 4; ++i) {
            const qreal x = left + i * (box * 1.25) * 2;
            linePairs(p, QRectF(x, top, box, box), pitches[i], true);
            linePairs(p, QRectF(x + box * 1.15, top, box, box), pitches[i], false);
            label(p, l, QRectF(x, top + box, box * 2.15, l.px(12)),
                QString("%1 px lines").arg(pitches[i]), 7, Qt::AlignHCenter | Qt::AlignVCenter);
        }
        star(p, QPointF(left + span - box * 1.3, top + box * 0.9), box * 1.25);
        // The star reaches lowest, to 0.9 + 1.25 = 2.15 boxes below top, so it sets the height of
        // this block and 0.45 box remains as a gap.
        return top + box * 2.6;
    }

    qreal textSamples(QPainter &p, const PageLayout &l, qreal top)
    {
        const qreal left = l.margin() + l.mm(12), span = l.width() - 2 * left;
        const QString sample
            = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789");
        for (qreal points : { 6.0, 8.0, 10.0, 12.0, 14.0 }) {
            p.setFont(font(l, points));
            p.setPen(Qt::black);
            // A sample longer than the frame is wide wraps onto the next line
            // rather than being cut at the frame.
            const QString line = QString("%1 pt  ").arg(points) + sample;
            const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
            // Measures the wrapped text, so the font must be set already and the flags must be
            // those of the drawing call.
            const qreal needed = p.boundingRect(QRectF(left, top, span, 0), flags, line).height();
            const QRectF r(left, top, span, qMax(l.px(points * 1.6), needed + l.px(points * 0.6)));
            p.drawText(r, flags, line);
            top = r.bottom();
        }
        return top + l.px(10);
    }

    bool writePage(const QString &path, int width, int height, const QString &model)
    {
        Canvas c(width, height, QImage::Format_Grayscale8);
        QPainter &p = c.painter();
        const PageLayout l(c);
        margins(p, l);
        qreal y = heading(p, l, model, l.margin() + l.mm(10));
        // section runs first, as its result is the argument that tells the block where to start.
        y = greyRamp(p, l, section(p, l, QStringLiteral("Grey levels"), y));
        y = lineWidths(p, l, section(p, l, QStringLiteral("Line widths"), y));
        y = resolution(p, l, section(p, l, QStringLiteral("Resolution"), y));
        y = textSamples(p, l, section(p, l, QStringLiteral("Text"), y));
        p.setFont(font(l, 9));
        // The two closing lines are placed from the bottom edge and not from y, so the blocks
        // above have to leave the last 20 mm of the page free.
        p.drawText(QRectF(0, l.height() - l.margin() - l.mm(14), l.width(), l.px(14)),
            Qt::AlignHCenter,
            QStringLiteral("Every patch, line and letter above should be clear and even. "
                           "The frame marks the page margins."));
        p.drawText(QRectF(0, l.height() - l.margin() - l.mm(9), l.width(), l.px(14)),
            Qt::AlignHCenter, QString("%1 x %2 pixels").arg(width).arg(height));
        return c.save(path, kJpegQuality);
    }

} // namespace

bool writeAll(const QString &dir)
{
    bool ok = writePage(dir + "/test-page.jpg", 4375, 6188,
        QStringLiteral("NORVEL Tessiro M7 and compatible printers"));
    ok = writePage(dir + "/test-page-m3-rtw.jpg", 4375, 6188, QStringLiteral("NORVEL Tessiro M3"))
        && ok;
    ok = writePage(dir + "/test-page-GVT.jpg", 2100, 2970, QStringLiteral("NORVEL RK40A-GVT"))
        && ok;
    ok = writePage(dir + "/test-page-m3.jpg", 2480, 3507, QStringLiteral("NORVEL Tessiro M3"))
        && ok;
    ok = writePage(dir + "/test-page-m7.jpg", 2480, 3507, QStringLiteral("NORVEL Tessiro M7"))
        && ok;
    return ok;
}

} // namespace TestPage
