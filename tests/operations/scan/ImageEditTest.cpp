// Brightness and contrast, the saved edit of a page, and the multi-page PDF.
#include "scan/ImageEdit.h"
#include "scan/BrightnessContrast.h"
#include "scan/PdfWriter.h"

#include "operations/scan/PdfPages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/mount.h>

namespace {

// One pair of settings and the table entries it must give. 50 is neutral for both. Contrast
// multiplies first, then brightness adds its offset, the fraction is dropped and the result is
// held to 0..255. With brightness 40 and contrast 60, entry 64 becomes 64 * 1.2 - 51 = 25.8, so
// 25. Adding the offset first would give (64 - 51) * 1.2 = 15.6, so that row fixes the order of
// the two steps.
struct TableCase
{
    const char *name;
    // Both run from 0 to 100. A step of 10 in brightness is worth 51 levels, and contrast 100
    // doubles a value while 0 wipes it out.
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
    // QImage leaves new pixels uninitialised, so each byte is written here. Byte i of a row is 40
    // + i, the same in all rows, which lets a test tell from a byte's position what it held
    // before. The default width of 4 gives at most 16 bytes a row, so the values end at 55 and
    // adding 51 never reaches the limit of 255.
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
        // The table is indexed by the old byte value and holds the new one. Listed entries are
        // compared exactly, so a change from dropping the fraction to rounding shows up:
        // brightness 75 adds 127.5 and must give 127 for entry 0.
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
    // In the 32-bit formats the fourth byte of a pixel is alpha or filler on a little-endian
    // machine and must stay as it was. Premultiplied colours depend on their alpha and 16-bit
    // pixels pack their channels across byte borders, so a bytewise table would spoil both: these
    // are left alone.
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
        // The call reports 0 for the formats it leaves untouched as well, so a caller can't tell
        // from the result that nothing was changed.
        EXPECT_EQ(BrightnessContrast::applyBrightnessContrast(&image, 60, 50), 0);
        // Row 1 is read rather than row 0, which also shows that the mapping goes past the first
        // row. For byte 2 of RGB888 the sum is 40 + 2 + 51 = 93.
        for (size_t i = 0; i < c.mapped.size(); ++i)
            EXPECT_EQ(image.constScanLine(1)[i], 40 + int(i) + (c.mapped[i] ? 51 : 0)) << i;
    }
    QImage indexed = filled(QImage::Format_Indexed8);
    indexed.setColorCount(256);
    BrightnessContrast::applyBrightnessContrast(&indexed, 60, 50);
    // 40 + 51 = 91: the stored byte is mapped like a grey level, and the colour table is not
    // consulted.
    EXPECT_EQ(indexed.constScanLine(0)[0], 91); // the index itself

    QImage null;
    // Neutral settings succeed even on a null image, as there is nothing to change. With any real
    // adjustment asked for, the same image is an error.
    EXPECT_EQ(BrightnessContrast::adjustImage(&null, 50, 50), 0);
    EXPECT_EQ(BrightnessContrast::adjustImage(&null, 60, 50), -1);
}

// Gives each test a folder of its own with a small grey page. One dark pixel in the top-left
// corner shows which way a turn went, and PNG is lossless, so tests can compare grey levels
// exactly.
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
    // Must stay declared before the path below, which is built from it when the fixture is
    // constructed.
    QTemporaryDir dir;
    QString source = dir.path() + "/page.png";
};

TEST_F(SavedEdit, TurnedAndAdjusted)
{
    const QString target = dir.path() + "/edit.png";
    // Neutral brightness and contrast with a turn of 90 degrees: the turn alone must be enough to
    // write a changed page. The 40 x 20 page becomes 20 x 40, and its corner (0, 0) lands on (19,
    // 0), so the turn is clockwise.
    ASSERT_EQ(saveEditedImage(source, target, 50, 50, 90), 0);
    const QImage turned(target);
    ASSERT_EQ(turned.size(), QSize(20, 40));
    EXPECT_EQ(qGray(turned.pixel(19, 0)), 10); // the top-left corner went to the top right
    // The same target is written again, this time without a turn. The edit starts from the source
    // and not from the earlier result: grey 100 becomes 100 + 51 = 151.
    ASSERT_EQ(saveEditedImage(source, target, 60, 50, 0), 0);
    EXPECT_EQ(qGray(QImage(target).pixel(5, 5)), 151);
}

TEST_F(SavedEdit, FailuresAreReported)
{
    // A source that can't be read must not leave an empty target behind.
    EXPECT_EQ(saveEditedImage(dir.path() + "/none.png", dir.path() + "/edit.png", 60, 50, 0), -1);
    EXPECT_FALSE(QFile::exists(dir.path() + "/edit.png"));
    EXPECT_EQ(saveEditedImage(source, dir.path() + "/no/such/folder/edit.png", 60, 50, 0), -1);
}

class PdfOutput : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes a plain picture and returns its path. QImage picks the file format from the name's
    // extension, so the name also decides between JPEG and PNG. The check is an EXPECT because a
    // fatal ASSERT can't be used in a function that returns a value.
    QString image(const char *name, int width, int height, Qt::GlobalColor colour = Qt::darkBlue)
    {
        QString path = dir.path() + "/" + name;
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    QTemporaryDir dir;
};

namespace {

// The smallest rectangle of the page's inked pixels.
QRect inked(const QImage &page)
{
    // Starts as a null rectangle, and uniting with that gives the other operand, so the first
    // inked pixel becomes the box. A blank page returns the null rectangle.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            // A pixel counts as ink when its darkest channel is below 200. Pure dark blue has blue
            // 128 but red and green 0, so the minimum catches it, while near-white edge pixels are
            // passed over.
            if (std::min({ qRed(pixel), qGreen(pixel), qBlue(pixel) }) < 200)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

TEST_F(PdfOutput, FourPagesOfA4EachImageCentredAtTheResolution)
{
    // Each image of its own colour, so that a page shows whose it is.
    struct Page
    {
        const char *name;
        QSize size;
        Qt::GlobalColor colour;
    };
    // Three upright images of different sizes and one lying on its side: the last is limited by
    // the page's width, so it must be centred vertically.
    const Page pages[] = {
        { "a.jpg", { 2480, 3507 }, Qt::darkBlue },
        { "b.jpg", { 1240, 1754 }, Qt::darkRed },
        { "c.jpg", { 800, 1200 }, Qt::darkGreen },
        { "wide.jpg", { 3507, 2480 }, Qt::black },
    };
    QStringList paths;
    for (const Page &page : pages)
        paths << image(page.name, page.size.width(), page.size.height(), page.colour);
    // The printable area of an A4 PDF page, in points.
    QPrinter a4(QPrinter::ScreenResolution);
    a4.setPageSize(QPageSize(QPageSize::A4));
    a4.setOutputFormat(QPrinter::PdfFormat);
    const QRectF printable = a4.pageRect(QPrinter::Point);
    ASSERT_TRUE(printable.isValid());

    const QString pdf = dir.path() + "/scan.pdf";
    for (int resolution : { 150, 300 }) {
        SCOPED_TRACE(testing::Message() << resolution << " dots per inch");
        // The resolution is set outside the writer object, so it has to be in place before the
        // writer saves.
        setImgResolution(resolution);
        ASSERT_EQ(PdfWriter().savePdfFile(pdf, paths), 0);
        const auto fields = pdfInfo(pdf);
        EXPECT_EQ(fields.value("Pages"), "4");
        EXPECT_TRUE(fields.value("Page size").startsWith("595"))
            << fields.value("Page size").toStdString();
        EXPECT_TRUE(fields.value("Page size").contains("(A4)"));

        const std::vector<PdfImage> images = pdfImages(pdf);
        ASSERT_EQ(images.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "page " << i + 1);
            const PdfImage &placed = images[size_t(i)];
            EXPECT_EQ(placed.page, i + 1);
            // The images differ widely in pixel size yet must all come out at the chosen
            // resolution, so the writer has to resample them to their place on the page.
            EXPECT_NEAR(placed.xPpi, resolution, 1);
            EXPECT_NEAR(placed.yPpi, resolution, 1);

            // Drawn at 72 dots per inch, one pixel per point: the image fills
            // the printable area one way and is centred the other.
            const QImage drawn = pdfPage(pdf, i + 1, 72, dir.path());
            ASSERT_EQ(drawn.size(), QSize(595, 842));
            // The expected box is worked out independently of the writer: the image's proportions
            // fitted into the printable area, then moved to its centre.
            const QSizeF size = QSizeF(pages[i].size).scaled(printable.size(), Qt::KeepAspectRatio);
            QRectF expected(QPointF(), size);
            expected.moveCenter(printable.center());
            const QRect box = inked(drawn);
            EXPECT_NEAR(box.left(), expected.left(), 1.5);
            // QRect::right() is the last pixel inside the box, while QRectF::right() is the edge
            // itself, hence the + 1. The same holds for bottom().
            EXPECT_NEAR(box.right() + 1, expected.right(), 1.5);
            EXPECT_NEAR(box.top(), expected.top(), 1.5);
            EXPECT_NEAR(box.bottom() + 1, expected.bottom(), 1.5);
            const QColor centre = drawn.pixelColor(box.center());
            const QColor colour(pages[i].colour);
            // JPEG is lossy, so the colour is compared loosely. The tolerance of 24 still
            // separates the four colours, which differ by 128 in at least one channel.
            EXPECT_NEAR(centre.red(), colour.red(), 24);
            EXPECT_NEAR(centre.green(), colour.green(), 24);
            EXPECT_NEAR(centre.blue(), colour.blue(), 24);
        }
    }
    setImgResolution(300);
}

TEST_F(PdfOutput, AMissingImageLeavesItsPageEmpty)
{
    const QString pdf = dir.path() + "/scan.pdf";
    // An unreadable image is no failure: the save returns 0 and the page count still matches the
    // list, so later pages keep their numbers.
    ASSERT_EQ(
        PdfWriter().savePdfFile(pdf, { image("a.jpg", 100, 100), dir.path() + "/none.jpg" }), 0);
    EXPECT_EQ(pdfInfo(pdf).value("Pages"), "2");
}

TEST_F(PdfOutput, NothingToWriteOrNowhereToWriteIt)
{
    const QString pdf = dir.path() + "/scan.pdf";
    // An empty list and an empty file name are both refused, and the first must not create the
    // file.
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
    // 100 of the 128 KiB are taken, so less than 28 KiB remain for a new PDF.
    filler.write(QByteArray(100 * 1024, 'x'));
    filler.close();

    QImage noise(1200, 1600, QImage::Format_RGB32);
    // A varied pattern in all three channels compresses badly, so the PDF can't fit into the room
    // left. The products stay below 2^31 at this size: 1199 * 7919 + 1599 * 104729 is about 177
    // million.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) & 255, (x * y) & 255, (x ^ y) & 255));
    const QString picture = dir.path() + "/noise.png";
    ASSERT_TRUE(noise.save(picture));

    PdfWriter writer;
    EXPECT_EQ(writer.savePdfFile(pdf, { picture }), -1);
    // The reason has to reach the caller as the system's own text for a full disk, not just as -1.
    EXPECT_EQ(writer.errorString(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    // An open file would keep the file system busy and make the unmount below fail.
    kept.close();
    // The two are the filler and the earlier PDF. Hidden files are listed too, so a leftover
    // temporary file with a leading dot would be counted.
    EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no half PDF left";
    ::umount(QFile::encodeName(full).constData());
}
