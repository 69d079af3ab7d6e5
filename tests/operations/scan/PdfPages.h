#pragma once

// A PDF as poppler's tools read it, not as the writer meant it: its pdfinfo
// fields, the resolution each image is placed at, and a page drawn.

#include <gtest/gtest.h>

#include <QImage>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// The tool's standard output; "" when it did not end well.
inline QString popplerTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << tool.toStdString();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdfinfo's "Key: value" lines; empty when the file is not a PDF.
inline QMap<QString, QString> pdfInfo(const QString &pdf)
{
    QMap<QString, QString> fields;
    for (const QString &line : popplerTool(QStringLiteral("pdfinfo"), { pdf }).split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return fields;
}

struct PdfImage
{
    int page;
    int width, height; // pixels
    int xPpi, yPpi; // as placed on the page
};

// Every image of the file, in page order (pdfimages -list).
inline std::vector<PdfImage> pdfImages(const QString &pdf)
{
    std::vector<PdfImage> images;
    const QStringList lines
        = popplerTool(QStringLiteral("pdfimages"), { "-list", pdf }).split('\n');
    // Two lines of heading: the names and a rule.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines[i].simplified().split(' ');
        if (fields.size() < 14)
            continue;
        images.push_back({ fields[0].toInt(), fields[3].toInt(), fields[4].toInt(),
            fields[12].toInt(), fields[13].toInt() });
    }
    return images;
}

// One page drawn at `dpi` (72 gives one pixel per point).
inline QImage pdfPage(const QString &pdf, int page, int dpi, const QString &folder)
{
    const QString prefix = folder + QStringLiteral("/page-%1").arg(page);
    popplerTool(QStringLiteral("pdftoppm"),
        { "-f", QString::number(page), "-l", QString::number(page), "-r", QString::number(dpi),
            "-png", "-singlefile", pdf, prefix });
    return QImage(prefix + ".png");
}
