// Brightness and contrast, the saved edit of a page, and the multi-page PDF.
#include "scan/ImageEdit.h"
#include "scan/BrightnessContrast.h"
#include "scan/PdfWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/mount.h>

namespace {

struct TableCase
{
    const char *name;
    double brightness, contrast;
    std::vector<std::pair<int, int>> entries; // index, value
};

// clang-format off
const TableCase tableCases[] = {
    { "neutral",                  50,  50, { { 0, 0 }, { 77, 77 }, { 255, 255 } } },
    { "brightness 60",            60,  50, { { 0, 51 }, { 100, 151 }, { 204, 255 }, { 203, 254 } } },
    { "contrast 100 doubles",     50, 100, { { 0, 0 }, { 100, 200 }, { 127, 254 }, { 128, 255 } } },
    { "brightness 100 is white", 100,  50, { { 0, 255 }, { 128, 255 } } },
    { "brightness 0, contrast 100", 0, 100, { { 127, 0 }, { 128, 1 }, { 200, 145 }, { 255, 255 } } },
    { "brightness 40, contrast 60", 40, 60, { { 64, 25 }, { 128, 102 } } },
    { "brightness 75 adds 127",   75,  50, { { 0, 127 }, { 128, 255 } } },
    { "contrast 0 is black",      50,   0, { { 0, 0 }, { 255, 0 } } },
    // Outside the scale: the nearest end of it, never an undefined value.
    { "brightness 1e9",          1e9,  50, { { 0, 255 } } },
    { "contrast -1e9",            50, -1e9, { { 255, 0 } } },
    { "not a number",            std::nan(""), std::nan(""), { { 0, 0 }, { 77, 77 } } },
};
// clang-format on

QImage filled(QImage::Format format, const QSize &size = QSize(4, 3))
{
    QImage image(size, format);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int i = 0; i < image.bytesPerLine(); ++i)
            line[i] = uchar(40 + i);
    }
    return image;
}

} // namespace

TEST(BrightnessContrast, Table)
{
    for (const TableCase &c : tableCases) {
        SCOPED_TRACE(c.name);
        const auto table = BrightnessContrast::table(c.brightness, c.contrast);
        for (const auto &[index, value] : c.entries)
            EXPECT_EQ(table[size_t(index)], value) << "entry " << index;
    }
}

TEST(BrightnessContrast, BytesMappedByFormat)
{
    // Brightness 60 adds 51 to every mapped byte.
    struct Case
    {
        QImage::Format format;
        std::vector<bool> mapped; // the first bytes of a line
    };
    const Case cases[] = {
        { QImage::Format_Grayscale8, { true, true, true, true } },
        { QImage::Format_RGB888, { true, true, true, true, true, true } },
        { QImage::Format_ARGB32, { true, true, true, false, true, true, true, false } },
        { QImage::Format_RGB32, { true, true, true, false } },
        { QImage::Format_ARGB32_Premultiplied, { false, false, false, false } },
        { QImage::Format_RGB16, { false, false, false, false } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.format));
        QImage image = filled(c.format);
        EXPECT_EQ(BrightnessContrast::applyBrightnessContrast(&image, 60, 50), 0);
        for (size_t i = 0; i < c.mapped.size(); ++i)
            EXPECT_EQ(image.constScanLine(1)[i], 40 + int(i) + (c.mapped[i] ? 51 : 0)) << i;
    }
    QImage indexed = filled(QImage::Format_Indexed8);
    indexed.setColorCount(256);
    BrightnessContrast::applyBrightnessContrast(&indexed, 60, 50);
    EXPECT_EQ(indexed.constScanLine(0)[0], 91); // the index itself

    QImage null;
    EXPECT_EQ(BrightnessContrast::adjustImage(&null, 50, 50), 0);
    EXPECT_EQ(BrightnessContrast::adjustImage(&null, 60, 50), -1);
}

class SavedEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QImage page(40, 20, QImage::Format_Grayscale8);
        page.fill(100);
        page.setPixel(0, 0, qRgb(10, 10, 10));
        ASSERT_TRUE(page.save(source));
    }
    QTemporaryDir dir;
    QString source = dir.path() + "/page.png";
};

TEST_F(SavedEdit, TurnedAndAdjusted)
{
    const QString target = dir.path() + "/edit.png";
    ASSERT_EQ(saveEditedImage(source, target, 50, 50, 90), 0);
    const QImage turned(target);
    ASSERT_EQ(turned.size(), QSize(20, 40));
    EXPECT_EQ(qGray(turned.pixel(19, 0)), 10); // the top-left corner went to the top right
    ASSERT_EQ(saveEditedImage(source, target, 60, 50, 0), 0);
    EXPECT_EQ(qGray(QImage(target).pixel(5, 5)), 151);
}

TEST_F(SavedEdit, FailuresAreReported)
{
    EXPECT_EQ(saveEditedImage(dir.path() + "/none.png", dir.path() + "/edit.png", 60, 50, 0), -1);
    EXPECT_FALSE(QFile::exists(dir.path() + "/edit.png"));
    EXPECT_EQ(saveEditedImage(source, dir.path() + "/no/such/folder/edit.png", 60, 50, 0), -1);
}

class PdfOutput : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString image(const char *name, int width, int height)
    {
        QString path = dir.path() + "/" + name;
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // pdfinfo's "Key: value" lines; empty when the file is not a PDF.
    QMap<QString, QString> info(const QString &pdf)
    {
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), { pdf });
        EXPECT_TRUE(pdfinfo.waitForFinished(10000));
        QMap<QString, QString> fields;
        if (pdfinfo.exitCode() != 0)
            return fields;
        for (const QString &line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0)
                fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
        }
        return fields;
    }

    QTemporaryDir dir;
};

TEST_F(PdfOutput, FourPagesOfA4)
{
    const QStringList pages = { image("a.jpg", 2480, 3507), image("b.jpg", 1240, 1754),
        image("c.jpg", 800, 1200), image("wide.jpg", 3507, 2480) };
    const QString pdf = dir.path() + "/scan.pdf";
    setImgResolution(300);
    ASSERT_EQ(PdfWriter().savePdfFile(pdf, pages), 0);
    const auto fields = info(pdf);
    EXPECT_EQ(fields.value("Pages"), "4");
    EXPECT_TRUE(fields.value("Page size").startsWith("595"))
        << fields.value("Page size").toStdString();
    EXPECT_TRUE(fields.value("Page size").contains("(A4)"));
}

TEST_F(PdfOutput, AMissingImageLeavesItsPageEmpty)
{
    const QString pdf = dir.path() + "/scan.pdf";
    ASSERT_EQ(
        PdfWriter().savePdfFile(pdf, { image("a.jpg", 100, 100), dir.path() + "/none.jpg" }), 0);
    EXPECT_EQ(info(pdf).value("Pages"), "2");
}

TEST_F(PdfOutput, NothingToWriteOrNowhereToWriteIt)
{
    const QString pdf = dir.path() + "/scan.pdf";
    EXPECT_EQ(PdfWriter().savePdfFile(pdf, {}), -1);
    EXPECT_EQ(PdfWriter().savePdfFile(QString(), { image("a.jpg", 10, 10) }), -1);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(PdfWriter().savePdfFile(
                  dir.path() + "/no/such/folder/scan.pdf", { image("a.jpg", 10, 10) }),
        -1);
}

TEST_F(PdfOutput, AFullDiskFailsThePdfAndKeepsTheEarlierOne)
{
    // A small file system of its own (the test runs in its own mount
    // namespace), with an earlier PDF and almost no room left.
    const QString full = dir.path() + "/full";
    ASSERT_TRUE(QDir().mkpath(full));
    ASSERT_EQ(
        ::mount("qnzel-full", QFile::encodeName(full).constData(), "tmpfs", 0, "size=128k"), 0);
    const QString pdf = full + "/scan.pdf";
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    QFile filler(full + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    filler.write(QByteArray(100 * 1024, 'x'));
    filler.close();

    QImage noise(1200, 1600, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) & 255, (x * y) & 255, (x ^ y) & 255));
    const QString picture = dir.path() + "/noise.png";
    ASSERT_TRUE(noise.save(picture));

    PdfWriter writer;
    EXPECT_EQ(writer.savePdfFile(pdf, { picture }), -1);
    EXPECT_EQ(writer.errorString(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    kept.close();
    EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no half PDF left";
    ::umount(QFile::encodeName(full).constData());
}
