// The scanner's JPEG page against a printer that sends what no page is: a
// progressive picture that would be held whole, scans that keep the panel
// busy while the user cancels, a picture that ends before its lines.
#include "scan/ScanBandLoop.h"
#include "scan/ScanGeometry.h"
#include "scan/ScanParameters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <jpeglib.h>

namespace {

constexpr int cancelled = 101;
constexpr int dataFailure = 103;

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What to put in a test picture's frame and scans.
struct Picture
{
    int width = 16, height = 16, components = 1;
    int encodedHeight = 0; // rows actually encoded; 0: all of them
    bool progressive = false;
    bool manyScans = false; // one scan per coefficient and bit: 192 for grey
    bool noise = false; // pixels no coefficient can leave out
};

// A sequential or progressive JPEG of `p`; with `encodedHeight`, only that
// many rows are encoded and the frame is then made to declare `height`.
std::vector<uint8_t> encode(const Picture &p)
{
    const int rows = p.encodedHeight ? p.encodedHeight : p.height;
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(p.width);
    cinfo.image_height = JDIMENSION(rows);
    cinfo.input_components = p.components;
    cinfo.in_color_space = p.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    // Every component at full size, as a page that keeps its colour whole.
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    std::vector<jpeg_scan_info> script;
    if (p.progressive && p.manyScans) {
        // DC, then each AC coefficient on its own, each in three bit steps.
        for (int ss = 0; ss < 64; ++ss)
            for (const auto &[ah, al] : { std::pair { 0, 2 }, { 2, 1 }, { 1, 0 } })
                script.push_back({ 1, { 0 }, ss, ss, ah, al });
        cinfo.scan_info = script.data();
        cinfo.num_scans = int(script.size());
    } else if (p.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(p.width) * size_t(p.components), 128);
    uint32_t state = 1;
    for (int y = 0; y < rows; ++y) {
        if (p.noise)
            for (uint8_t &sample : row)
                sample = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    if (p.encodedHeight) {
        for (size_t i = 0; i + 9 < out.size(); ++i) {
            if (out[i] == 0xFF && (out[i + 1] == 0xC0 || out[i + 1] == 0xC2)) { // frame header
                out[i + 5] = uint8_t(p.height >> 8);
                out[i + 6] = uint8_t(p.height);
                break;
            }
        }
    }
    return out;
}

class PageDecoding : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void prepare(int index, ScanColour colour, int size)
    {
        block.geometry = PageGeometry::compute(index, colour, size, false);
        block.dataFile = dir.path() + "/tmpscan.jpg";
        block.pageFile = dir.path() + "/page.jpg";
    }
    void writeData(const std::vector<uint8_t> &data)
    {
        QFile file(block.dataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(reinterpret_cast<const char *>(data.data()), qint64(data.size())),
            qint64(data.size()));
    }
    // The position the panel has read the data file to, from the descriptor
    // that has it open; -1 while none has.
    qint64 dataFileReadTo() const
    {
        const QString target = QFileInfo(block.dataFile).canonicalFilePath();
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) != target)
                continue;
            QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
            if (!info.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : info.readAll().split('\n'))
                if (line.startsWith("pos:"))
                    return line.mid(4).trimmed().toLongLong();
        }
        return -1;
    }

    QTemporaryDir dir;
    ScanParameters block;
};

} // namespace

// The scanner's page is decoded in bounded memory: a progressive picture,
// which libjpeg holds whole, is taken only while that fits the bound; a
// few kilobytes that declare a colour A4 page at 1200 dpi (417 MB of
// coefficients) are refused before anything of it is held.
TEST_F(PageDecoding, AProgressivePageIsHeldOnlyWithinTheBound)
{
    prepare(4, ScanColour::Colour, 0); // 9952 × 7015 scan pixels
    Picture bomb;
    bomb.width = block.geometry.pixelsPerLine;
    bomb.height = block.geometry.lines;
    bomb.components = 3;
    bomb.encodedHeight = 16;
    bomb.progressive = true;
    std::vector<uint8_t> data = encode(bomb);
    ASSERT_LT(data.size(), 64u << 10);
    writeData(data);
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ScanBandLoop::run(block), dataFailure);
    EXPECT_FALSE(QFile::exists(block.pageFile));
    EXPECT_LT(peakKilobytes() - before, 80 * 1024);
    EXPECT_LT(clock.elapsed(), 3000);

    // A whole progressive page within the bound is a page.
    prepare(2, ScanColour::Grey, 0); // 2496 × 3507
    Picture page;
    page.width = block.geometry.pixelsPerLine;
    page.height = block.geometry.lines;
    page.progressive = true;
    writeData(encode(page));
    EXPECT_EQ(ScanBandLoop::run(block), 0);
    EXPECT_EQ(QImageReader(block.pageFile).size(), QSize(2480, 3507));
}

// Decoding a progressive page goes over the page once a scan; a cancel that
// comes while it does is answered at once, not after the last scan.
TEST_F(PageDecoding, ACancelDuringTheScansOfAPageIsAnsweredAtOnce)
{
    prepare(2, ScanColour::Grey, 0); // 2496 × 3507, 17.5 MB of coefficients
    Picture page;
    page.width = block.geometry.pixelsPerLine;
    page.height = block.geometry.lines;
    page.progressive = page.manyScans = page.noise = true;
    const std::vector<uint8_t> data = encode(page);
    writeData(data);

    // The whole page, for the time its decoding takes here.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(ScanBandLoop::run(block), 0);
    const qint64 whole = clock.elapsed();
    ASSERT_TRUE(QFile::remove(block.pageFile));

    // The cancel comes once half the page's scans have been read.
    std::atomic<bool> cancel { false };
    std::atomic<bool> ended { false };
    std::atomic<qint64> cancelledAt { -1 };
    std::thread canceller([&] {
        while (!ended) {
            if (dataFileReadTo() > qint64(data.size() / 2)) {
                cancelledAt = clock.elapsed();
                cancel = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    clock.restart();
    const int rc = ScanBandLoop::run(block, &cancel);
    const qint64 took = clock.elapsed();
    ended = true;
    canceller.join();
    ASSERT_GE(cancelledAt.load(), 0) << "the page was read without the cancel";
    EXPECT_EQ(rc, cancelled);
    EXPECT_FALSE(QFile::exists(block.pageFile));
    // Within a second (the margin is for sanitizers and emulators), and far
    // less than the half of the page's scans still to come.
    EXPECT_LT(took - cancelledAt, 3000);
    EXPECT_LT((took - cancelledAt) * 5, whole) << "whole page: " << whole << " ms";
}

// A sequential page whose frame declares the page's lines but whose data
// holds only some of them, then its end marker: libjpeg fills the rest with
// grey, and the page is no page.
TEST_F(PageDecoding, APageThatEndsBeforeItsLinesFails)
{
    struct Case
    {
        const char *name;
        ScanColour colour;
        int components;
        int encodedHeight;
        bool progressive;
    };
    const Case cases[] = {
        { "grey, 16 of 3507 lines", ScanColour::Grey, 1, 16, false },
        { "colour, 16 of 3507 lines", ScanColour::Colour, 3, 16, false },
        { "grey, all but the last 8 lines", ScanColour::Grey, 1, 3499, false },
        { "progressive grey, 16 of 3507 lines", ScanColour::Grey, 1, 16, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepare(2, c.colour, 0);
        Picture picture;
        picture.width = block.geometry.pixelsPerLine;
        picture.height = block.geometry.lines;
        picture.components = c.components;
        picture.encodedHeight = c.encodedHeight;
        picture.progressive = c.progressive;
        writeData(encode(picture));
        // (The scan removes the page file the failed page leaves.)
        EXPECT_EQ(ScanBandLoop::run(block), dataFailure);
    }
    // The same page whole is a page.
    prepare(2, ScanColour::Grey, 0);
    Picture whole;
    whole.width = block.geometry.pixelsPerLine;
    whole.height = block.geometry.lines;
    writeData(encode(whole));
    EXPECT_EQ(ScanBandLoop::run(block), 0);
}
