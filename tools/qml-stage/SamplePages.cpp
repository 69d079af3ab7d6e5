/*
 * Draws numbered sample pages and hands them out the way a finished scan would be reported. Each
 * call to page() paints the picture for its number, saves it twice in the temporary folder the
 * object owns, and returns the matching update as compact JSON. The folder and its files go when
 * the object is destroyed, so it must outlive every screen showing its pages.
 */
#include "SamplePages.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {

// An A4 page at 30 dots per inch: a heading band, a number and lines of "text".
QImage drawPage(int number)
{
    QImage image(248, 351, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The hue steps by 47 degrees per page, so neighbours differ: page 1 gets 47, page 8 gets 376
    // % 360 = 16.
    const QColor accent = QColor::fromHsv((number * 47) % 360, 120, 200);
    painter.fillRect(QRect(20, 20, 208, 40), accent);
    QFont font = painter.font();
    font.setPixelSize(120);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawText(QRect(0, 90, image.width(), 140), Qt::AlignCenter, QString::number(number));
    // Seven bars, 150 to 207 pixels wide, so none is wider than the heading band; on page 1 the
    // first is 150 + 250 % 58 = 168.
    for (int y = 250; y < 330; y += 12)
        painter.fillRect(QRect(20, y, 150 + (y * number) % 58, 5), QColor(120, 120, 120));
    return image;
}

} // namespace

SamplePages::SamplePages(QObject *parent)
    : QObject(parent)
{ }

QString SamplePages::page(int number)
{
    // Zero-padding to seven digits keeps names in page order: page 3 ends in 0000003.jpg. Asking
    // for the same number again overwrites its files.
    const QString name = QStringLiteral("2024051309%1.jpg").arg(number, 7, 10, QLatin1Char('0'));
    const QString file = m_dir.filePath(name);
    const QImage image = drawPage(number);
    image.save(file);
    image.save(m_dir.filePath(QStringLiteral("prvw_") + name));
    const QJsonObject update {
        { "progress", 100 },
        { "page", number },
        { "width", image.width() },
        { "height", image.height() },
        { "is_duplex", false },
        { "filename", file },
        { "filename2", m_dir.filePath(QStringLiteral("Norvel Scan_") + name) },
    };
    return QString::fromUtf8(QJsonDocument(update).toJson(QJsonDocument::Compact));
}
