// The numbers and files of one page without a scanner: geometry, progress
// steps, the scanner's reply layout, the BMP header, and the post-processing
// of a data file into the page file, failures included.
#include "UIStruct.h"
#include "scan/BmpFile.h"
#include "scan/ScanBandBuffer.h"
#include "scan/ScanBandLoop.h"
#include "scan/ScanGeometry.h"
#include "scan/ScanLineReader.h"
#include "scan/ScanPageWriter.h"
#include "scan/ScanParameters.h"
#include "scan/ScanPreview.h"
#include "scan/ScanProgressRules.h"
#include "scan/ScannerPacket.h"

#include "printer-sim/ScanPageSource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <jpeglib.h>

namespace {

struct GeometryCase
{
    const char *name;
    int index;
    ScanColour colour;
    int size;
    int scanDpiX, scanDpiY, pixelsPerLine, lines, scanBits;
    int outputDpi, outputWidth, outputLines, outputBits, ratio;
};

// clang-format off
const GeometryCase geometryCases[] = {
    { "colour A4, index 2",        2, ScanColour::Colour,        0,  300, 300, 2496, 3507, 24,  300, 2480, 3507, 24, 10 },
    { "black-and-white Letter, 0", 0, ScanColour::BlackAndWhite, 3,  300, 300, 2560, 3300,  8,  100,  864, 1100,  1, 30 },
    { "grey A4, index 0",          0, ScanColour::Grey,          0,  300, 300, 2496, 3507,  8,  100,  828, 1169,  8, 30 },
    { "grey A5, index 1",          1, ScanColour::Grey,          1,  300, 300, 1760, 2480,  8,  200, 1168, 1653,  8, 15 },
    { "colour B5, index 3",        3, ScanColour::Colour,        2,  600, 600, 4320, 6000, 24,  600, 4300, 6000, 24, 10 },
    { "grey 4x6, index 4",         4, ScanColour::Grey,          4, 1200, 600, 4800, 3600,  8, 1200, 4800, 7200,  8,  5 },
    { "index 7 as index 2",        7, ScanColour::Grey,          4,  300, 300, 1216, 1800,  8,  300, 1200, 1800,  8, 10 },
};
// clang-format on

} // namespace

TEST(PageGeometry, FromTheScreensChoices)
{
    for (const GeometryCase &c : geometryCases) {
        SCOPED_TRACE(c.name);
        const PageGeometry g = PageGeometry::compute(c.index, c.colour, c.size, false);
        EXPECT_EQ(g.scanHorizontalDpi, c.scanDpiX);
        EXPECT_EQ(g.scanVerticalDpi, c.scanDpiY);
        EXPECT_EQ(g.pixelsPerLine, c.pixelsPerLine);
        EXPECT_EQ(g.lines, c.lines);
        EXPECT_EQ(g.scanBitsPerPixel, c.scanBits);
        EXPECT_EQ(g.outputDpi, c.outputDpi);
        EXPECT_EQ(g.outputWidth, c.outputWidth);
        EXPECT_EQ(g.outputLines, c.outputLines);
        EXPECT_EQ(g.outputBitsPerPixel, c.outputBits);
        EXPECT_EQ(g.verticalRatio, c.ratio);
        EXPECT_EQ(g.dataKind, ScanDataKind::Jpeg);
        EXPECT_EQ(g.fileKind, PageFileKind::Jpeg);
    }
    EXPECT_EQ(PageGeometry::compute(2, ScanColour::Colour, 0, false).expectedBytes(), 26260416);
    const PageGeometry raw = PageGeometry::compute(2, ScanColour::Grey, 0, true);
    EXPECT_EQ(raw.dataKind, ScanDataKind::RawLines);
    EXPECT_EQ(raw.fileKind, PageFileKind::Bmp);
    // The library's scales, single precision and truncated.
    EXPECT_EQ(PageGeometry::compute(0, ScanColour::Grey, 0, false).scaleX(), 3333);
    EXPECT_EQ(PageGeometry::compute(1, ScanColour::Grey, 0, false).scaleY(), 6666);
    EXPECT_EQ(PageGeometry::compute(4, ScanColour::Grey, 0, false).scaleY(), 20000);
}

TEST(PageGeometry, SettingsOutsideTheTablesAreRefused)
{
    struct Case
    {
        int size, colour, dpi;
        bool valid;
    };
    const Case cases[]
        = { { 0, 0, 0, true }, { 4, 2, 4, true }, { 5, 0, 0, false }, { -1, 0, 0, false },
              { 0, 3, 0, false }, { 0, -1, 0, false }, { 0, 0, 5, false }, { 0, 0, -1, false } };
    for (const Case &c : cases) {
        UIStruct_scanSettings settings;
        settings.originalSize = c.size;
        settings.color = c.colour;
        settings.dpi = c.dpi;
        EXPECT_EQ(validScanSettings(settings), c.valid)
            << c.size << " " << c.colour << " " << c.dpi;
    }
}

TEST(ScanProgress, JpegBlocksMoveThePercentByResolutionAndColour)
{
    using ScanProgressRules::jpegBlockStep;
    struct Case
    {
        int index;
        ScanColour colour;
        const char *steps; // blocks 0 to 7
    };
    const Case cases[] = {
        { 2, ScanColour::Colour, "11111111" },
        { 0, ScanColour::Grey, "20202020" },
        { 3, ScanColour::Colour, "10001000" },
        { 3, ScanColour::BlackAndWhite, "10101010" },
        { 4, ScanColour::Colour, "10000001" },
        { 4, ScanColour::Grey, "10001000" },
    };
    for (const Case &c : cases) {
        std::string steps;
        for (int counter = 0; counter < 8; ++counter)
            steps += char('0' + jpegBlockStep(c.index, c.colour, counter));
        EXPECT_EQ(steps, c.steps) << "index " << c.index;
    }
    EXPECT_EQ(ScanProgressRules::rawPercent(13130208, 26260416), 50);
    EXPECT_EQ(ScanProgressRules::rawPercent(5, 0), 0);
    // 1169 bands with the percent at 40: one more every 19 bands.
    EXPECT_EQ(ScanProgressRules::bandStep(1169, 40), 19);
    EXPECT_EQ(ScanProgressRules::bandStep(50, 40), 15);
    EXPECT_EQ(ScanProgressRules::bandStep(1169, 100), 15);
}

TEST(ScannerReplies, StatusAndDataHeaders)
{
    struct Case
    {
        const char *name;
        uint8_t bytes[8];
        ScannerPacket::Reply::Kind kind;
        uint32_t length;
        int result, value, state, error;
    };
    using K = ScannerPacket::Reply::Kind;
    // clang-format off
    const Case cases[] = {
        { "feeder has a page", { 's', 0, 1, 0, 0, 0, 0, 0 }, K::Status, 0, 0, 1, 0, 0 },
        { "result 5",          { 's', 5, 1, 0, 0, 0, 0, 0 }, K::Status, 0, 5, -1, 0, 5 },
        { "another page",      { 's', 1, 0, 0, 0, 0, 0, 0 }, K::Status, 0, 1, -1, 1, 0 },
        { "64 KiB of data",    { 'd', 7, 0, 0, 0, 0, 1, 0 }, K::Data, 65536, 0, -1, 0, 0 },
        { "4 GiB less one",    { 'd', 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }, K::Data, 0xFFFFFFFFu, 0, -1, 0, 0 },
        { "garbage",           { 'x', 0, 0, 0, 0, 0, 0, 0 }, K::Other, 0, 0, -1, 0, 0 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScannerPacket::Reply reply = ScannerPacket::parseReply(c.bytes);
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.length, c.length);
        if (c.kind == K::Status) {
            EXPECT_EQ(reply.result, c.result);
            EXPECT_EQ(reply.value, c.value);
            EXPECT_EQ(reply.state, c.state);
            EXPECT_EQ(reply.error, c.error);
        }
    }
}

TEST(BmpFile, HeaderOfAnEightBitPage)
{
    uint8_t header[2048];
    EXPECT_EQ(BmpFile::writeBmpHeader(header, 1077, { 10, 2, 8, 300 }), -1);
    ASSERT_EQ(BmpFile::writeBmpHeader(header, sizeof header, { 10, 2, 8, 300 }), 1078);
    const auto u32 = [&](int at) {
        uint32_t v;
        std::memcpy(&v, header + at, 4);
        return v;
    };
    EXPECT_EQ(std::string(reinterpret_cast<char *>(header), 2), "BM");
    EXPECT_EQ(BmpFile::rowStride(10, 8), 12);
    EXPECT_EQ(u32(2), 1102u);
    EXPECT_EQ(u32(10), 1078u);
    EXPECT_EQ(int32_t(u32(22)), -2);
    EXPECT_EQ(u32(38), 11812u);
    EXPECT_EQ(u32(46), 256u);
    EXPECT_EQ(header[54 + 4 * 255], 255);
    EXPECT_EQ(header[54 + 4 * 128 + 1], 128);
    uint8_t pixels[6] = { 1, 2, 3, 4, 5, 6 };
    EXPECT_EQ(BmpFile::rgbToBgr(pixels, 6, pixels, 6), 0);
    EXPECT_EQ(
        std::vector<uint8_t>(pixels, pixels + 6), (std::vector<uint8_t> { 3, 2, 1, 6, 5, 4 }));
    EXPECT_EQ(BmpFile::rgbToBgr(pixels, 5, pixels, 6), -1);
}

// libjpeg-turbo writes a colour row that starts on a 32-byte boundary around
// the caches; the road reads each band right after decoding it, so no line
// of its band may start there, wherever the heap put the buffer.
TEST(ScanBandBuffer, NoLineStartsOnA32ByteBoundary)
{
    // The colour and grey scan lines at 300 dpi, and line sizes of every
    // kind of remainder by 32.
    for (size_t lineBytes : { 7488, 2496, 4962, 7440, 7448, 7464, 1, 33 }) {
        for (uintptr_t address = 0; address < 64; ++address) {
            for (int lines = 1; lines <= 3; ++lines) {
                const size_t offset = ScanBandBuffer::offsetFor(address, lines, lineBytes);
                EXPECT_LT(offset, ScanBandBuffer::boundary);
                for (int line = 0; line < lines; ++line)
                    EXPECT_NE((address + offset + size_t(line) * lineBytes) % 32, 0u)
                        << lineBytes << " bytes a line from " << address << ", line " << line;
            }
        }
    }
    // Lines that all start alike lie halfway between two boundaries; lines
    // 16 bytes apart cannot, and go 8 bytes off instead.
    EXPECT_EQ(ScanBandBuffer::offsetFor(64, 3, 7488), 16u);
    EXPECT_EQ(ScanBandBuffer::offsetFor(80, 3, 7488), 0u);
    EXPECT_EQ(ScanBandBuffer::offsetFor(64, 3, 7440), 8u);
    ScanBandBuffer band(3, 7488);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(band.data()) % 32, 16u);
    EXPECT_EQ(band.size(), 3u * 7488u);
}

TEST(ScanPreview, HalvedUntilAMegapixelAndAveraged)
{
    EXPECT_EQ(ScanPreview::sizeFor(QSize(2480, 3507)), QSize(620, 877));
    EXPECT_EQ(ScanPreview::sizeFor(QSize(864, 1100)), QSize(864, 1100));
    EXPECT_EQ(ScanPreview::sizeFor(QSize(1025, 1025)), QSize(513, 513));

    // 2048 × 1024 grey, each 2 × 2 square of (0, 100 / 200, 255) in rows.
    QTemporaryDir dir;
    ScanPreview preview;
    preview.begin(2048, 1024, 1);
    std::vector<uint8_t> even(2048), odd(2048);
    for (int x = 0; x < 2048; ++x) {
        even[size_t(x)] = x % 2 ? 100 : 0;
        odd[size_t(x)] = x % 2 ? 255 : 200;
    }
    for (int y = 0; y < 1024; ++y)
        preview.addRow(y % 2 ? odd.data() : even.data());
    const QString path = dir.path() + "/prvw_page.jpg";
    ASSERT_EQ(preview.save(path), 0);
    const QImage small(path);
    ASSERT_EQ(small.size(), QSize(1024, 512));
    EXPECT_NEAR(qGray(small.pixel(500, 200)), (0 + 100 + 200 + 255) / 4.0, 2);
}

// A page that breaks off leaves the rest of its preview white, also when
// the same preview object made a black page before (halved once, and
// halved with a row more here and there).
TEST(ScanPreview, RowsThePageNeverReachedAreWhite)
{
    for (const QSize page : { QSize(2048, 1024), QSize(2049, 1025) }) {
        SCOPED_TRACE(testing::Message() << page.width() << " x " << page.height());
        const std::vector<uint8_t> black(size_t(page.width()) * 3, 0);
        ScanPreview preview;
        for (const int rows : { page.height(), page.height() / 2 }) {
            preview.begin(page.width(), page.height(), 3);
            for (int y = 0; y < rows; ++y)
                preview.addRow(black.data());
        }
        const ScanPreview::Picture &pixels = preview.pixels();
        const size_t rowBytes = size_t(preview.size().width()) * 3;
        const int reached = preview.size().height() / 2 - 1;
        EXPECT_EQ(pixels[size_t(reached - 1) * rowBytes], 0);
        EXPECT_EQ(pixels[size_t(reached + 1) * rowBytes], 255);
        EXPECT_EQ(pixels.back(), 255);
    }
}

// An average rounds to the nearest value, halves up, on both ways of
// summing columns: every preview column covering two page columns (2048
// wide), or one or two (2047 wide). Each page is two alternating rows that
// repeat, so the preview is flat, and a flat grey JPEG decodes exactly.
TEST(ScanPreview, AveragesRoundHalvesUp)
{
    struct Case
    {
        int width;
        uint8_t even[2], odd[2]; // the rows' two alternating pixels
        int expected;
    };
    const Case cases[] = {
        { 2048, { 0, 0 }, { 0, 1 }, 0 }, // 0.25
        { 2048, { 0, 1 }, { 0, 1 }, 1 }, // 0.5
        { 2048, { 100, 101 }, { 101, 101 }, 101 }, // 100.75
        { 2048, { 254, 255 }, { 255, 255 }, 255 }, // 254.75
        { 2047, { 10, 10 }, { 11, 11 }, 11 }, // 10.5
        { 2047, { 254, 254 }, { 255, 255 }, 255 }, // 254.5
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        ScanPreview preview;
        preview.begin(c.width, 1024, 1);
        std::vector<uint8_t> even(size_t(c.width)), odd(size_t(c.width));
        for (int x = 0; x < c.width; ++x) {
            even[size_t(x)] = c.even[x % 2];
            odd[size_t(x)] = c.odd[x % 2];
        }
        for (int y = 0; y < 1024; ++y)
            preview.addRow(y % 2 ? odd.data() : even.data());
        const QString path = dir.path() + "/prvw_page.jpg";
        ASSERT_EQ(preview.save(path), 0);
        const QImage small(path);
        ASSERT_EQ(small.size(), QSize(1024, 512)) << c.width;
        for (const QPoint at : { QPoint(0, 0), QPoint(511, 300), QPoint(1023, 511) })
            EXPECT_EQ(qGray(small.pixel(at)), c.expected) << c.width << " " << int(c.even[1]);
    }
}

// Every preview pixel is the rounded average of the page pixels it covers,
// on every way of summing: a page halved once (two rows at a time, the RGB
// kernels' rounds and the pixels left after them: preview widths of 1024,
// 828, 1017 and 1001), halved twice (a shift, grey or RGB a pixel at a
// time), and uneven widths and heights (a column or row more here and
// there). Random pages and a white one (the largest sums) are checked
// sample by sample against the plain arithmetic.
TEST(ScanPreview, EveryPixelIsTheRoundedAverageOfItsBlock)
{
    struct Case
    {
        int width, height, channels;
        bool white;
    };
    const Case cases[] = {
        { 2048, 1024, 3, false },
        { 2048, 1024, 1, false },
        { 4096, 2048, 3, false },
        { 4096, 2048, 3, true },
        { 4096, 2048, 1, true },
        { 2047, 1023, 3, false },
        { 2049, 1025, 1, false },
        { 1656, 2339, 3, false },
        { 1656, 2340, 3, false },
        { 2034, 1032, 3, false },
        { 2034, 1032, 3, true },
        { 2002, 1000, 1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.width << " x " << c.height << " x " << c.channels << (c.white ? " white" : ""));
        const size_t rowBytes = size_t(c.width) * size_t(c.channels);
        std::vector<uint8_t> page(rowBytes * size_t(c.height), 255);
        uint32_t seed = 12345;
        if (!c.white)
            for (uint8_t &sample : page) {
                seed = seed * 1664525u + 1013904223u;
                sample = uint8_t(seed >> 24);
            }
        ScanPreview preview;
        preview.begin(c.width, c.height, c.channels);
        for (int y = 0; y < c.height; ++y)
            preview.addRow(page.data() + size_t(y) * rowBytes);

        const QSize size = preview.size();
        const int pw = size.width(), ph = size.height();
        std::vector<uint32_t> sums(size_t(pw) * size_t(ph) * size_t(c.channels), 0);
        std::vector<uint32_t> counts(size_t(pw) * size_t(ph), 0);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const size_t at = size_t(int64_t(y) * ph / c.height) * size_t(pw)
                    + size_t(int64_t(x) * pw / c.width);
                ++counts[at];
                for (int k = 0; k < c.channels; ++k)
                    sums[at * size_t(c.channels) + size_t(k)]
                        += page[size_t(y) * rowBytes + size_t(x) * size_t(c.channels) + size_t(k)];
            }
        const ScanPreview::Picture &pixels = preview.pixels();
        ASSERT_EQ(pixels.size(), sums.size());
        int wrong = 0;
        for (size_t i = 0; i < sums.size(); ++i) {
            const uint32_t n = counts[i / size_t(c.channels)];
            const uint32_t expected = (2 * sums[i] + n) / (2 * n);
            if (pixels[i] != expected && ++wrong <= 3)
                ADD_FAILURE() << "sample " << i << ": " << int(pixels[i]) << ", not " << expected;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Post-processing of a data file the test writes itself.
class PostProcessing : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes the simulated printer's page for `g` as the scanner would send it.
    // `cutAt` keeps that many bytes, `cutFromEnd` drops that many; with a
    // `tallerBy` the scanner's picture has that many times the page's lines,
    // and only the first 60 % of its bytes are kept.
    void writeData(const PageGeometry &g, size_t cutAt = 0, size_t cutFromEnd = 0, int tallerBy = 1)
    {
        sim::ScanRequest request;
        request.jpeg = g.dataKind == ScanDataKind::Jpeg;
        request.bitsPerPixel = g.scanBitsPerPixel;
        request.horizontalDpi = g.scanHorizontalDpi;
        request.verticalDpi = g.scanVerticalDpi;
        request.pixelsPerLine = g.pixelsPerLine;
        request.lines = g.lines * tallerBy;
        sim::ScanPageSource source(request);
        sim::Bytes data;
        while (!source.done())
            source.produce(data, 1 << 20);
        if (cutAt)
            data.resize(cutAt);
        if (cutFromEnd)
            data.resize(data.size() - cutFromEnd);
        if (tallerBy > 1)
            data.resize(data.size() * 6 / 10);
        QFile file(block.dataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(data.data()), qint64(data.size()));
    }

    int run(int index, ScanColour colour, int size, bool raw = false, size_t cutAt = 0,
        size_t cutFromEnd = 0)
    {
        prepare(index, colour, size, raw);
        writeData(block.geometry, cutAt, cutFromEnd);
        return ScanBandLoop::run(block);
    }

    void prepare(int index, ScanColour colour, int size, bool raw = false)
    {
        block.geometry = PageGeometry::compute(index, colour, size, raw);
        block.dataFile = dir.path() + "/tmpscan.data";
        block.pageFile = dir.path() + "/page.jpg";
        block.percent = 40;
        block.progress = [this](ScanParameters &b) { percents.push_back(b.percent); };
    }

    QTemporaryDir dir;
    ScanParameters block;
    std::vector<int> percents;
};

TEST_F(PostProcessing, ProgressRisesEveryStepOfBandsAndStopsBelow100)
{
    ASSERT_EQ(run(0, ScanColour::Grey, 0), 0);
    // 1169 bands from 40: one step every 19 bands, and never past 99 (the
    // page's end makes it 100).
    ASSERT_EQ(percents.size(), 59u);
    EXPECT_EQ(percents.front(), 41);
    EXPECT_EQ(percents.back(), 99);
}

// A JPEG page that needs no halving is its own preview, byte for byte; a
// BMP page and a larger page get a JPEG of their own.
TEST_F(PostProcessing, APageUnderAMegapixelIsItsOwnPreview)
{
    struct Case
    {
        int index;
        ScanColour colour;
        bool raw;
        bool copied; // else a JPEG of its own, halved once when `halved`
        bool halved;
    };
    const Case cases[] = {
        { 0, ScanColour::Colour, false, true, false },
        { 0, ScanColour::BlackAndWhite, false, true, false },
        { 0, ScanColour::Grey, true, false, false },
        { 1, ScanColour::Grey, false, false, true },
    };
    for (const Case &c : cases) {
        ASSERT_EQ(run(c.index, c.colour, 0, c.raw), 0) << c.index << " raw " << c.raw;
        const QString previewFile = dir.path() + "/prvw_page.jpg";
        const QSize page = QImage(block.pageFile).size();
        const QSize expected
            = c.halved ? QSize((page.width() + 1) / 2, (page.height() + 1) / 2) : page;
        EXPECT_EQ(QImageReader(previewFile, "JPEG").size(), expected)
            << c.index << " raw " << c.raw;
        QFile pageFile(block.pageFile), preview(previewFile);
        ASSERT_TRUE(pageFile.open(QIODevice::ReadOnly) && preview.open(QIODevice::ReadOnly));
        EXPECT_EQ(preview.readAll() == pageFile.readAll(), c.copied) << c.index << " raw " << c.raw;
        pageFile.remove();
        preview.remove();
    }
}

TEST_F(PostProcessing, RawGreyBecomesATopDownBmp)
{
    ASSERT_EQ(run(1, ScanColour::Grey, 4, true), 0);
    const QImage page(block.pageFile, "BMP");
    ASSERT_EQ(page.size(), QSize(800, 1200));
    // The sheet's top margin is white, its middle has the dark checks.
    EXPECT_GE(qGray(page.pixel(400, 5)), 240);
    int dark = 0;
    for (int x = 100; x < 700; ++x)
        dark += qGray(page.pixel(x, 600)) < 50;
    EXPECT_GT(dark, 100);
}

TEST_F(PostProcessing, RawColourBmpHasItsBytesInBlueGreenRedOrder)
{
    ASSERT_EQ(run(0, ScanColour::Colour, 4, true), 0);
    const QImage page(block.pageFile, "BMP");
    ASSERT_EQ(page.size(), QSize(400, 600));
    // A dark check is about (30, 70, 110) in red, green, blue.
    bool found = false;
    for (int x = 60; x < 340 && !found; ++x) {
        const QRgb pixel = page.pixel(x, 300);
        found = qRed(pixel) < 50 && qGreen(pixel) > 65 && qGreen(pixel) < 90 && qBlue(pixel) > 105
            && qBlue(pixel) < 130;
    }
    EXPECT_TRUE(found);
}

TEST_F(PostProcessing, AJpegThatBreaksOffFailsThePage)
{
    EXPECT_EQ(run(2, ScanColour::Grey, 4, false, 20000), 103);
    // Cut after its last row, or with its end marker missing: every row the
    // panel keeps may be there, but the page did not arrive whole.
    for (const size_t cut : { 1, 2, 40 }) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(run(2, ScanColour::Grey, 4, false, 0, cut), 103);
    }
    // A picture four pages tall, cut after the page's rows: the rows the
    // panel reads are all there, the picture the scanner declared is not.
    prepare(2, ScanColour::Grey, 4);
    writeData(block.geometry, 0, 0, 4);
    EXPECT_EQ(ScanBandLoop::run(block), 103);
}

namespace {

std::atomic<long> linesToLibrary { 0 };

} // namespace

// The scan lines every band brings the image library pass here on their
// way: this program's own NTDCMS comes before the library's, so a test can
// count them.
extern "C" int NTDCMS(int job, unsigned char *lines, unsigned char *tags, int count, int first);
int NTDCMS(int job, unsigned char *lines, unsigned char *tags, int count, int first)
{
    using Library = int (*)(int, unsigned char *, unsigned char *, int, int);
    static const auto library = reinterpret_cast<Library>(::dlsym(RTLD_NEXT, "NTDCMS"));
    linesToLibrary += count;
    return library(job, lines, tags, count, first);
}

// A page whose scan lines are no multiple of three: its last band brings
// the image library only the lines left, never a band of white beyond the
// page, whatever the page file and the library make of them.
TEST_F(PostProcessing, TheLastBandBringsOnlyTheLinesLeft)
{
    struct Case
    {
        const char *name;
        int index;
        ScanColour colour;
        bool raw;
    };
    const Case cases[] = {
        { "A5 at 300 dpi, grey, raw lines", 2, ScanColour::Grey, true },
        { "A5 at 100 dpi, colour", 0, ScanColour::Colour, false },
        { "A5 at 200 dpi, black and white", 1, ScanColour::BlackAndWhite, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.index, c.colour, 1, c.raw);
        ASSERT_EQ(block.geometry.lines % ScanBandLoop::bandLines, 2);
        writeData(block.geometry);
        linesToLibrary = 0;
        ASSERT_EQ(ScanBandLoop::run(block), 0);
        EXPECT_EQ(linesToLibrary, block.geometry.lines);
        EXPECT_EQ(QImage(block.pageFile).size(),
            QSize(block.geometry.outputWidth, block.geometry.outputLines));
    }
}

namespace {

// A small progressive JPEG (mid grey) whose frame header is then made to
// declare `width` × `height`: a few hundred bytes that, decoded, would ask
// for a coefficient buffer of the declared size.
std::vector<uint8_t> progressiveBomb(int width, int height, int components)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(16 * components), 128);
    for (int y = 0; y < 16; ++y) {
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    for (size_t i = 0; i + 9 < out.size(); ++i) {
        if (out[i] == 0xFF && out[i + 1] == 0xC2) { // the progressive frame header
            out[i + 5] = uint8_t(height >> 8);
            out[i + 6] = uint8_t(height);
            out[i + 7] = uint8_t(width >> 8);
            out[i + 8] = uint8_t(width);
            break;
        }
    }
    return out;
}

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST_F(PostProcessing, AJpegHeaderThatDeclaresAnotherPictureIsRefusedBeforeDecoding)
{
    prepare(0, ScanColour::Grey, 4); // 1216 × 1800 scan pixels
    struct Case
    {
        const char *name;
        int width, height, components;
    };
    const Case cases[] = {
        { "taller than the page", 1216, 60000, 1 },
        { "wider and taller", 60000, 60000, 1 },
        { "wider, same height", 65000, 1800, 1 },
        { "narrower", 608, 1800, 1 },
        { "colour for a grey scan", 1216, 1800, 3 },
    };
    const long before = peakKilobytes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bomb = progressiveBomb(c.width, c.height, c.components);
        ASSERT_LT(bomb.size(), 4096u);
        QFile file(block.dataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(bomb.data()), qint64(bomb.size()));
        file.close();
        EXPECT_EQ(ScanBandLoop::run(block), 103);
        EXPECT_FALSE(QFile::exists(block.pageFile));
    }
    // Decoded, the first two would take gigabytes, the third a quarter of one.
    EXPECT_LT(peakKilobytes() - before, 200 * 1024);
}

TEST_F(PostProcessing, AFullDiskFailsThePageAndThePanelGoesOn)
{
    // A small file system of its own (the test runs in its own mount
    // namespace), too small for the page.
    const QString full = dir.path() + "/full";
    ASSERT_TRUE(QDir().mkpath(full));
    ASSERT_EQ(
        ::mount("qnzel-full", QFile::encodeName(full).constData(), "tmpfs", 0, "size=64k"), 0);
    block.geometry = PageGeometry::compute(2, ScanColour::Grey, 4, false);
    ScanPageWriter writer;
    ASSERT_EQ(writer.begin(full + "/page.jpg", block.geometry), 0);
    // Noise, which JPEG cannot make small.
    std::vector<uint8_t> line(size_t(block.geometry.outputWidth));
    uint32_t noise = 1;
    int rc = 0;
    for (int i = 0; i < block.geometry.outputLines && rc == 0; ++i) {
        for (uint8_t &pixel : line)
            pixel = uint8_t((noise = noise * 1664525u + 1013904223u) >> 24);
        rc = writer.writeLine(line.data(), block.geometry.outputWidth);
    }
    if (rc == 0)
        rc = writer.finish();
    EXPECT_EQ(rc, 102);
    writer.abandon();
    ::umount(QFile::encodeName(full).constData());
}

TEST_F(PostProcessing, AMissingDataFileIs102)
{
    ScanLineReader reader;
    EXPECT_EQ(
        reader.open(dir.path() + "/none", PageGeometry::compute(2, ScanColour::Grey, 4, false)),
        102);
}
