// The stages a job is built from, run through real jobs: stage tables,
// line allocation, scaling, halftoning, line output and the fixed tables.

#include "JobFixture.h"
#include "LogReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace qnzeltest;

namespace {

// A line whose pixel x holds x (modulo 256) in every channel.
std::vector<uint8_t> RampLine(int width, int channels)
{
    std::vector<uint8_t> line(static_cast<size_t>(width * channels));
    // Channel c is offset by c, so pixel 5 of an RGB line holds 5, 6, 7. A stage that swaps
    // channels therefore fails as surely as one that picks the wrong pixel. The cast wraps at 256,
    // which long lines rely on: pixel 300 holds 44 in channel 0.
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c)
            line[static_cast<size_t>(x * channels + c)] = static_cast<uint8_t>(x + c);
    return line;
}

// Scales are in ten-thousandths, so 10000 leaves a direction unscaled and adds no scaling stage
// for it. The whole name list is compared in order, so an extra, missing or swapped stage fails.
// No line is fed: the table is already complete after Create.
TEST(Stages, TablesOfTheScanPath)
{
    struct Case
    {
        int bits, scaleX, scaleY;
        std::vector<std::string> names;
    } cases[] = {
        { 1, 10000, 10000, { "Color2LineColor", "Thresholding", "BitToDevice" } },
        { 1, 3333, 3333,
            { "Color2LineColor", "DownScaleXInt", "DownScaleYQuickLoop", "Thresholding",
                "BitToDevice" } },
        { 1, 10000, 20000,
            { "Color2LineColor", "UpScaleYQuickLoop", "Thresholding", "BitToDevice" } },
        { 8, 10000, 10000, { "Color2Color", "ByteToDevice" } },
        { 8, 10000, 20000, { "Color2Color", "UpScaleInYQuickLoop", "ByteToDevice" } },
        { 24, 6666, 6666,
            { "Color2Color", "DownScaleInXInt", "DownScaleInYQuickLp", "ByteToDevice" } },
        { 24, 20000, 10000, { "Color2Color", "UpScaleInXInt", "ByteToDevice" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits " << c.scaleX << "x" << c.scaleY);
        TestJob job(ScanSet(c.bits, 64, c.scaleX, c.scaleY));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(StageNames(job.record()), c.names);
    }
}

// The source function of a row maps an output pixel back to the input pixel it must come from.
// Steps are counted in 32nds of a pixel: step 48 is one and a half pixels, so output pixel 3 takes
// input pixel 3 * 48 >> 5 = 4, and the last one, 65, takes 97, still inside the 100-pixel line.
TEST(Stages, HorizontalScaling)
{
    struct Case
    {
        const char *situation;
        int width, method, scaleX, scaledWidth;
        int (*source)(int x);
    } cases[] = {
        { "twice", 100, 0, 20000, 200, [](int x) { return x / 2; } },
        { "three times", 100, 0, 30000, 300, [](int x) { return x / 3; } },
        { "half: step 64", 100, 0, 5000, 50, [](int x) { return 2 * x; } },
        { "a third: step 96", 100, 0, 3333, 33, [](int x) { return 3 * x; } },
        { "two thirds: step 48", 100, 0, 6666, 66, [](int x) { return x * 48 >> 5; } },
        { "a fifth: step 160", 100, 0, 2000, 20, [](int x) { return 5 * x; } },
        { "halved first, odd width", 101, 0x4000, 5000, 50, [](int x) { return 2 * x; } },
        { "page width, a third", 4992, 0, 3333, 1663, [](int x) { return 3 * x; } },
        { "page width, two thirds", 4992, 0, 6666, 3327, [](int x) { return x * 48 >> 5; } },
        // Not a whole factor: each pixel comes from its source, none lands
        // before the line.
        { "one and a half", 100, 0, 15000, 150, [](int x) { return x * 10000 / 15000; } },
    };
    for (const Case &c : cases) {
        for (int bits : { 8, 24 }) {
            SCOPED_TRACE(testing::Message() << c.situation << ", " << bits << " bits");
            const int channels = bits / 8;
            DEVICESET set = ScanSet(bits, c.width, c.scaleX, 10000);
            // The method is added with OR because ScanSet has already chosen bits that the job
            // needs; an assignment would drop them.
            set.HTMethod |= c.method;
            TestJob job(set);
            ASSERT_EQ(job.Create(), 0);
            // The division truncates, and the expected widths depend on it: 4992 * 3333 / 10000 is
            // 1663.8 and gives 1663 pixels, and 101 pixels halved give 50.
            const int outputWidth = c.width * c.scaleX / 10000;
            ASSERT_EQ(job.lineBytes(), outputWidth * channels);
            job.FeedNext(RampLine(c.width, channels), 1);
            ASSERT_EQ(job.lines.size(), 1u);
            const std::vector<uint8_t> &out = job.lines[0].bytes;
            // Expected values wrap just as RampLine does. At a third, output pixel 1662 comes from
            // input pixel 4986, which holds 122 in channel 0.
            for (int x = 0; x < c.scaledWidth; ++x)
                for (int ch = 0; ch < channels; ++ch)
                    ASSERT_EQ(out[static_cast<size_t>(x * channels + ch)],
                        static_cast<uint8_t>(c.source(x) + ch))
                        << "pixel " << x;
        }
    }
}

TEST(Stages, ReductionBothWaysInBands)
{
    // Two thirds both ways, three lines a band as the scan path sends them:
    // the lines the vertical reducer keeps are reduced straight from the band,
    // the others never looked at. Line n pixel x holds x + 40 n per channel.
    const int width = 100;
    const std::vector<int> passed = { 1, 3, 4 };
    for (int bits : { 8, 24 }) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        const int channels = bits / 8;
        TestJob job(ScanSet(bits, width, 6666, 6666));
        ASSERT_EQ(job.Create(), 0);
        std::vector<uint8_t> band;
        for (int n = 0; n < 6; ++n) {
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c)
                    band.push_back(static_cast<uint8_t>(x + c + 40 * n));
        }
        const size_t bandBytes = band.size() / 2;
        job.FeedNext(std::vector<uint8_t>(band.begin(), band.begin() + bandBytes), 3);
        job.FeedNext(std::vector<uint8_t>(band.begin() + bandBytes, band.end()), 3);
        ASSERT_EQ(job.lines.size(), passed.size());
        for (size_t i = 0; i < passed.size(); ++i) {
            const std::vector<uint8_t> &out = job.lines[i].bytes;
            for (int x = 0; x < 66; ++x)
                for (int c = 0; c < channels; ++c)
                    ASSERT_EQ(out[static_cast<size_t>(x * channels + c)],
                        static_cast<uint8_t>((x * 48 >> 5) + c + 40 * passed[i]))
                        << "output line " << i << ", pixel " << x;
        }
    }
}

TEST(Stages, HorizontalScalingOfPlanes)
{
    // 24 pixels at a third: the picks 0, 3, ..., 18 are white, the rest black.
    std::vector<uint8_t> line(24, 0);
    for (int x = 0; x < 24; x += 3)
        line[static_cast<size_t>(x)] = 255;
    TestJob job(ScanSet(1, 24, 3333, 10000));
    ASSERT_EQ(job.Create(), 0);
    ASSERT_EQ(job.lineBytes(), 1);
    job.FeedNext(line, 1);
    ASSERT_EQ(job.lines.size(), 1u);
    // 24 * 3333 / 10000 truncates to 7 pixels, so seven white picks fill the byte from its top bit
    // and the eighth bit stays clear as padding. Input pixel 21 is white too but must not reach
    // the output. A pick that is off by one pixel would land on black and clear a bit.
    EXPECT_EQ(job.lines[0].bytes[0], 0xFE);
}

TEST(Stages, VerticalScaling)
{
    struct Case
    {
        int scaleY, lines, heldBack;
        std::vector<int> passed; // input line of each output line
    } cases[] = {
        { 5000, 6, 1, { 1, 3, 5 } },
        { 3000, 10, 3, { 3, 6, 9 } },
        { 20000, 3, 0, { 0, 0, 1, 1, 2, 2 } },
        { 12500, 4, 0, { 0, 1, 2, 3, 3 } },
        { 15000, 4, 0, { 0, 1, 1, 2, 3, 3 } },
    };
    for (const Case &c : cases) {
        for (int bits : { 1, 8 }) {
            SCOPED_TRACE(testing::Message() << c.scaleY << ", " << bits << " bits");
            TestJob job(ScanSet(bits, 8, 10000, c.scaleY));
            ASSERT_EQ(job.Create(), 0);
            EXPECT_EQ(job.record()->heldBackLines, c.heldBack);
            // Line n is grey n * 20; the 1-bit job sees line n as white when n is odd.
            std::vector<uint8_t> lines;
            for (int n = 0; n < c.lines; ++n)
                lines.insert(
                    lines.end(), 8, static_cast<uint8_t>(bits == 1 ? (n % 2 ? 255 : 0) : n * 20));
            // Lines go in one per call, so the vertical position has to survive between calls.
            for (int n = 0; n < c.lines; ++n)
                job.FeedNext(
                    std::vector<uint8_t>(lines.begin() + 8 * n, lines.begin() + 8 * (n + 1)), 1);
            ASSERT_EQ(job.lines.size(), c.passed.size());
            for (size_t i = 0; i < c.passed.size(); ++i) {
                const int n = c.passed[i];
                // Eight pixels of one bit fill one byte, so 0xFF covers the full white line, while
                // the 8-bit byte is the grey of pixel 0. The 1-bit run can tell odd lines from
                // even ones but no more; the 8-bit run identifies the exact line.
                const uint8_t expected
                    = bits == 1 ? (n % 2 ? 0xFF : 0x00) : static_cast<uint8_t>(n * 20);
                EXPECT_EQ(job.lines[i].bytes[0], expected) << "output line " << i;
            }
        }
    }
}

TEST(Stages, VerticalEnlargerReturnsToAStageThatHeldTheLine)
{
    // A stage before the enlarger that set the resume index to its own slot
    // gets the line back after the enlarger's last pass.
    TestJob job(ScanSet(8, 4, 10000, 20000));
    ASSERT_EQ(job.Create(), 0);
    SourceInfRecord *record = job.record();
    ASSERT_EQ(StageNames(record),
        std::vector<std::string>({ "Color2Color", "UpScaleInYQuickLoop", "ByteToDevice" }));
    LineAllocFunction(nullptr, nullptr, job.index());
    // The stages are called by hand here, so the test has to point stageIndex at the enlarger's
    // slot, 1, before each call. Resume index 0 plays the part of Color2Color still holding lines.
    record->stageIndex = 1;
    record->resumeIndex = 0;
    UpScaleInYQuickLoop(job.index()); // first pass goes on to the output
    EXPECT_EQ(record->stageIndex, 2);
    // The enlarger now names itself as the place to resume, because the doubled line needs another
    // pass. It must keep the earlier value 0 aside, since the last call has to restore it.
    EXPECT_EQ(record->resumeIndex, 1);
    record->stageIndex = 1;
    UpScaleInYQuickRepeatLoop(job.index()); // second pass
    EXPECT_EQ(record->stageIndex, 2);
    record->stageIndex = 1;
    UpScaleInYQuickRepeatLoop(job.index()); // done: back to slot 0
    EXPECT_EQ(record->stageIndex, 0);
    EXPECT_EQ(record->resumeIndex, 0);
    // The slot must hold the first-pass function once the line is finished, because the next line
    // enters the enlarger there. Leaving the repeat function in place would treat a new line as
    // one already begun.
    EXPECT_EQ(record->stages[1], UpScaleInYQuickLoop);
}

TEST(Stages, ThresholdingOfTheOneBitScan)
{
    TestJob job(ScanSet(1, 10, 10000, 10000));
    ASSERT_EQ(job.Create(), 0);
    EXPECT_EQ(job.record()->method, 0x40);
    const auto *halftone = static_cast<const HalftoneContext *>(job.record()->halftoneContext);
    // Ten pixels at one bit round up to two bytes. The six spare bits at the end of the second
    // byte stay 0 in both expected lines.
    EXPECT_EQ(halftone->bitLineBytes, 2);
    EXPECT_EQ(halftone->threshold, 127);
    EXPECT_EQ(halftone->totalPlanes, 1);
    job.FeedNext({ 255, 0, 255, 0, 0, 0, 0, 0, 255, 255 }, 1);
    // This line pins the edge of the threshold: 127 itself counts as white and 126 as black.
    // Alternating them gives 10101010 and then 10 with padding, that is 0xAA and 0x80.
    job.FeedNext({ 127, 126, 127, 126, 127, 126, 127, 126, 127, 126 }, 1);
    ASSERT_EQ(job.lines.size(), 2u);
    EXPECT_EQ(job.lines[0].bytes, std::vector<uint8_t>({ 0xA0, 0xC0 }));
    EXPECT_EQ(job.lines[1].bytes, std::vector<uint8_t>({ 0xAA, 0x80 }));
}

// Builds on the one-bit scan set but sends the job through a screen matrix. Its 32 pixels make
// four bytes a line; callers that need another width or other planes change the fields afterwards,
// before the job is created.
DEVICESET ScreenSet(int method, int screenQ, int qualityX)
{
    DEVICESET set = ScanSet(1, 32, 10000, 10000);
    set.HTMethod = method;
    set.HTMediaI = 3; // not a scanner media: no mono threshold
    // The screen number sits above the low byte, so screen 5 is stored as 0x500 and the low byte
    // stays 0. MonitorOutput sets that low byte to 1 and so replaces the whole value, which still
    // selects screen 0.
    set.HTMediaO = screenQ << 8;
    set.HTQualityX = static_cast<uint8_t>(qualityX);
    return set;
}

// The manual screens 3 and 6 log names of their own but share the gradation matrices, so the log
// is what tells them apart. Screen 7 lies past the named ones and gives the same result as 0.
TEST(Stages, ScreenChoice)
{
    struct Case
    {
        int q;
        const char *name;
        const unsigned char *matrix;
        int size;
    } cases[] = {
        { 0, "GraphicsM600", GradationScreenMono600, 32 },
        { 1, "GraphicsM600", GradationScreenMono600, 32 },
        { 2, "TextM600", FinenessScreenMono600, 32 },
        { 3, "ManualM600", GradationScreenMono600, 32 },
        { 4, "GraphicsM1200", GradationScreenMono1200, 45 },
        { 5, "TextM1200", FinenessScreenMono1200, 45 },
        { 6, "ManualM1200", GradationScreenMono1200, 45 },
        { 7, "GraphicsM600", GradationScreenMono600, 32 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.q);
        // The mark has to come before Create, because the screen's name is logged while the job is
        // being built.
        LogMark log;
        TestJob job(ScreenSet(0x40, c.q, 1));
        ASSERT_EQ(job.Create(), 0);
        EXPECT_NE(log.Since().find(std::string("->Screen Table4   = ") + c.name + "\n"),
            std::string::npos);
        const auto *screen = static_cast<const ScreenContext *>(job.record()->screenContext);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->sizes[0], c.size);
        EXPECT_EQ(screen->sizes[1], c.size);
        // The contents are compared, not the pointers, so the job may hold a copy of the matrix.
        // The length is the full square: 1024 bytes for size 32 and 2025 for size 45.
        EXPECT_EQ(memcmp(screen->matrices[0], c.matrix, static_cast<size_t>(c.size * c.size)), 0);
    }
}

TEST(Stages, ScreenRowsFollowTheLineCounter)
{
    TestJob job(ScreenSet(0x40, 0, 1));
    ASSERT_EQ(job.Create(), 0);
    const std::vector<uint8_t> grey(32, 128);
    for (int n = 0; n < 34; ++n)
        job.FeedNext(grey, 1);
    ASSERT_EQ(job.lines.size(), 34u);
    // Line 33 of a 32-line screen uses row 1 from column 0.
    std::vector<uint8_t> expected(4, 0);
    // A pixel is set when its matrix value is at most the grey, so a brighter grey sets more bits.
    // Row 1 begins at matrix entry 32, and bits fill each byte from the top.
    for (int x = 0; x < 32; ++x)
        if (GradationScreenMono600[32 + x] <= 128)
            expected[static_cast<size_t>(x / 8)] |= HALFTONEBITMASK[x % 8];
    EXPECT_EQ(job.lines[33].bytes, expected);
}

TEST(Stages, FlatGreysScreenEvenlyInEveryRowAndColumn)
{
    // Two matrices each way, so the seams between repetitions are crossed.
    // A row or column may stray from the page's mean by at most one pixel in
    // a cell's period: more is a streak every period.
    struct Case
    {
        int q;
        const char *screen;
        int size, period;
    } cases[] = {
        { 0, "600 gradation", 32, 8 },
        { 2, "600 fineness", 32, 8 },
        { 4, "1200 gradation", 45, 15 },
        { 5, "1200 fineness", 45, 15 },
    };
    for (const Case &c : cases) {
        for (const int grey : { 64, 128, 191 }) {
            SCOPED_TRACE(testing::Message() << c.screen << ", grey " << grey);
            // The side is 64 or 90 pixels. A 90-pixel line takes 12 bytes with six spare bits; the
            // loops below stop at the side, so padding is not counted.
            const int side = 2 * c.size;
            DEVICESET set = ScreenSet(0x40, c.q, 1);
            set.HTWidth = side;
            TestJob job(set);
            ASSERT_EQ(job.Create(), 0);
            job.FeedNext(std::vector<uint8_t>(static_cast<size_t>(side * side), grey), side);
            ASSERT_EQ(job.lines.size(), static_cast<size_t>(side));
            std::vector<int> rows(static_cast<size_t>(side)), columns(static_cast<size_t>(side));
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    if (job.lines[static_cast<size_t>(y)].bytes[static_cast<size_t>(x / 8)]
                        & HALFTONEBITMASK[x % 8]) {
                        ++rows[static_cast<size_t>(y)];
                        ++columns[static_cast<size_t>(x)];
                    }
            double mean = 0;
            for (int count : rows)
                mean += count;
            // The sum of the row counts covers the full page, so dividing by the square of the
            // side gives the share of set pixels, on the same 0 to 1 scale as the row and column
            // shares below.
            mean /= double(side) * side;
            // A blank or solid page would be perfectly even and pass the checks below, so the mean
            // is first required to lie well between the two.
            EXPECT_GT(mean, 0.1);
            EXPECT_LT(mean, 0.9);
            // With a period of 8 a row of 64 pixels may differ from the mean by 8 pixels; with a
            // period of 15 a row of 90 may differ by 6.
            const double band = 1.0 / c.period;
            for (int i = 0; i < side; ++i) {
                EXPECT_NEAR(rows[static_cast<size_t>(i)] / double(side), mean, band) << "row " << i;
                EXPECT_NEAR(columns[static_cast<size_t>(i)] / double(side), mean, band)
                    << "column " << i;
            }
        }
    }
}

TEST(Stages, HalftoneRefusalsAndConflicts)
{
    TestJob twoBit(ScreenSet(0x40, 0, 2));
    LogMark log;
    // Quality 2 asks for two-bit output, which this path refuses with its own code and a log
    // entry. Create leaves a partly built job behind, so End still has something to release.
    EXPECT_EQ(twoBit.Create(), -1354);
    EXPECT_NE(log.Since().find("LV Not Support 2Bit"), std::string::npos);
    EXPECT_GT(twoBit.End(), 0) << "the half-built job is released like any other";

    LogMark conflictLog;
    // Unlike the two-bit case this conflict is logged but not fatal: the job runs, and a white
    // line comes out as cleared bits, where method 0x40 would set them.
    TestJob conflict(ScreenSet(0x20, 0, 1));
    ASSERT_EQ(conflict.Create(), 0);
    EXPECT_NE(conflictLog.Since().find("->CONCISECODE     = BW Conflict\n"), std::string::npos);
    conflict.FeedNext(std::vector<uint8_t>(32, 255), 1);
    ASSERT_EQ(conflict.lines.size(), 1u);
    EXPECT_EQ(conflict.lines[0].bytes, std::vector<uint8_t>(4, 0));
}

// Sixteen pixels take two bytes per one-bit plane, so seven planes make a 14-byte line. Kind 9 has
// one channel, yet in format 1 it still gets seven planes and its own starts at 6, the place of
// the fourth channel of kind 4. In the last row a plane has a byte per pixel, hence 16.
TEST(Stages, BitPlaneLayouts)
{
    struct Case
    {
        int kind, levels, format, method, totalPlanes;
        std::vector<int> firstPlanes;
        int bytesPerPlane;
    } cases[] = {
        { 4, 2222, 0, 0x20, 4, { 0, 1, 2, 3 }, 2 },
        { 1, 3, 0, 0x20, 2, { 0 }, 2 },
        { 1, 0, 0, 0x20, 4, { 0 }, 2 },
        { 9, 2, 1, 0x20, 7, { 6 }, 2 },
        { 9, 2, 2, 0x20, 4, { 3 }, 2 },
        { 4, 2222, 1, 0x20, 7, { 0, 2, 4, 6 }, 2 },
        { 1, 2, 0, 0x820, 1, { 0 }, 16 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
            << "kind " << c.kind << " levels " << c.levels << " format " << c.format);
        DEVICESET set = ScreenSet(c.method, 0, 1);
        set.HTWidth = 16;
        // Input and output get the same kind, because a job whose kinds differ can be refused for
        // want of a colour conversion, as InputKindsAndStrides shows.
        set.HTColorI = set.HTColorO = static_cast<uint8_t>(c.kind);
        set.HTLevels = c.levels;
        set.HTFormat = c.format;
        TestJob job(set);
        ASSERT_EQ(job.Create(), 0);
        const auto *halftone = static_cast<const HalftoneContext *>(job.record()->halftoneContext);
        ASSERT_NE(halftone, nullptr);
        EXPECT_EQ(halftone->totalPlanes, c.totalPlanes);
        EXPECT_EQ(halftone->bytesPerPlane, c.bytesPerPlane);
        EXPECT_EQ(halftone->bitLineBytes, c.totalPlanes * c.bytesPerPlane);
        EXPECT_EQ(job.lineBytes(), halftone->bitLineBytes);
        for (size_t ch = 0; ch < c.firstPlanes.size(); ++ch)
            EXPECT_EQ(halftone->firstPlanes[ch], c.firstPlanes[ch]) << "channel " << ch;
    }
}

// The first and end values count pixels, with end one past the last, while the byte count also
// depends on the kind. Kinds 2 and 12 both end at pixel 100, but three channels take 300 bytes at
// one byte each and 600 at two. An odd width halved, 2001, truncates to 1000.
TEST(Stages, LineOutputGeometry)
{
    struct Case
    {
        int kind, width, scaleX, first, end, bytes;
    } cases[] = {
        { 1, 2000, 10000, 0, 2000, 2000 },
        { 1, 2001, 5000, 0, 1000, 1000 },
        { 2, 100, 10000, 0, 100, 300 },
        { 12, 100, 10000, 0, 100, 600 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " width " << c.width);
        DEVICESET set = ScanSet(8, c.width, c.scaleX, 10000);
        set.HTColorI = set.HTColorO = static_cast<uint8_t>(c.kind);
        LogMark log;
        TestJob job(set);
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(job.lineBytes(), c.bytes);
        EXPECT_EQ(Count(log.Since(), "->LineOutByte     = "), 1u);
        const int inputBytes = c.width * ChannelNumber(c.kind) * ChannelBytes(c.kind);
        // Two lines go in together and the second is checked, so the geometry must still hold
        // after the first line has been sent.
        job.FeedNext(std::vector<uint8_t>(static_cast<size_t>(2 * inputBytes), 40), 2);
        ASSERT_EQ(job.lines.size(), 2u);
        EXPECT_EQ(job.lines[1].first, c.first);
        EXPECT_EQ(job.lines[1].end, c.end);
    }
}

TEST(Stages, MonitorOutput)
{
    // Width 4, thresholded with the monitor bit: bits 1010 expand to bytes.
    DEVICESET set = ScanSet(1, 4, 10000, 10000);
    // This is the thresholding method 0x40 with the monitor bit 0x80 added. The output line then
    // has one byte per pixel, four here, instead of one packed byte.
    set.HTMethod = 0xC0;
    TestJob job(set);
    ASSERT_EQ(job.Create(), 0);
    EXPECT_EQ(StageNames(job.record()).back(), "BitToMonitor");
    EXPECT_EQ(job.lineBytes(), 4);
    job.FeedNext({ 255, 0, 255, 0 }, 1);
    ASSERT_EQ(job.lines.size(), 1u);
    EXPECT_EQ(job.lines[0].bytes, std::vector<uint8_t>({ 255, 0, 255, 0 }));

    job.End();

    // With an output media the bit lines also go to "print.raw", emptied first.
    char directory[] = "/tmp/monitorXXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    // The job opens "print.raw" by a relative name, so the test moves into a fresh directory to
    // control which file that is.
    ASSERT_EQ(chdir(directory), 0);
    {
        FILE *old = fopen("print.raw", "w");
        fputs("old content", old);
        fclose(old);
    }
    DEVICESET media = ScreenSet(0xC0, 0, 1);
    media.HTMediaO = 1;
    TestJob monitor(media);
    ASSERT_EQ(monitor.Create(), 0);
    // The old text must be gone right after Create, before any line is fed; otherwise new bit
    // lines could follow stale content.
    EXPECT_EQ(ReadFile("print.raw").size(), 0u);
    monitor.FeedNext(std::vector<uint8_t>(32 * 3, 200), 3);
    // The file gets the packed bits, not the expanded bytes: 32 pixels make 4 bytes, times three
    // lines. It is read before End, so the lines must have reached the file by the time feeding
    // returns.
    EXPECT_EQ(ReadFile("print.raw").size(), 3u * 4u);
    monitor.End();

    // A planted symlink is never followed: the job is refused instead.
    ASSERT_EQ(unlink("print.raw"), 0);
    ASSERT_EQ(symlink("/tmp/elsewhere", "print.raw"), 0);
    TestJob refused(media);
    EXPECT_EQ(refused.Create(), -2002);
    struct stat info;
    // The link's target did not exist, and stat follows links, so a failure here shows that
    // nothing was created through it. The check needs that path to be absent before the test
    // starts.
    EXPECT_NE(stat("/tmp/elsewhere", &info), 0);
}

TEST(Stages, BitToLineByteWithTwoPlanes)
{
    // Two 1-bit planes of one channel weigh 191 and 64.
    DEVICESET set = ScreenSet(0xA0, 0, 1);
    set.HTWidth = 4;
    // Three levels need two planes. At four pixels a plane is one byte, so bitLine[0] and
    // bitLine[1] below are the two planes.
    set.HTLevels = 3;
    TestJob job(set);
    ASSERT_EQ(job.Create(), 0);
    auto *halftone = static_cast<HalftoneContext *>(job.record()->halftoneContext);
    ASSERT_EQ(halftone->totalPlanes, 2);
    halftone->bitLine[0] = 0x30; // first plane: pixels 2 and 3
    halftone->bitLine[1] = 0x50; // second plane: pixels 1 and 3
    std::vector<uint8_t> out(4);
    // The bits are written straight into the job's buffer, so the conversion is tested without
    // halftoning. Pixel 3 is set in both planes and gets 191 + 64 = 255; pixel 0 is in neither and
    // stays 0.
    BitToLineByte(out.data(), job.index());
    EXPECT_EQ(out, std::vector<uint8_t>({ 0, 64, 191, 255 }));
}

TEST(Stages, InputKindsAndStrides)
{
    {
        SCOPED_TRACE("padded RGB input: stride 128 pixels");
        DEVICESET set = ScanSet(24, 100, 10000, 10000);
        set.HTMethod |= QNZEL_METHOD_PADDED_INPUT;
        TestJob job(set);
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(LineInAlign[0].stridePixels, 128);
        EXPECT_EQ(LineInAlign[0].lineBytes, 384);
        EXPECT_EQ(job.record()->workLineBytes, 300);
        std::vector<uint8_t> lines(768, 1);
        // The second line starts at byte 384, and its 84 padding bytes keep the value 1. A reader
        // that stepped by the packed 300 bytes would pick up 1s and fail.
        std::fill(lines.begin() + 384, lines.begin() + 684, 2);
        job.FeedNext(lines, 2);
        ASSERT_EQ(job.lines.size(), 2u);
        EXPECT_EQ(job.lines[1].bytes, std::vector<uint8_t>(300, 2));
    }
    {
        SCOPED_TRACE("16-bit grey: twice the bytes, white gap lines of 255");
        DEVICESET set = ScanSet(8, 10, 10000, 10000);
        set.HTColorI = set.HTColorO = 11;
        TestJob job(set);
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(job.record()->wide, 1);
        EXPECT_EQ(job.record()->workLineBytes, 20);
        EXPECT_EQ(LineInAlign[0].lineBytes, 20);
        WhiteAllocFunction(nullptr, nullptr, job.index());
        EXPECT_EQ(std::vector<uint8_t>(job.record()->workLine, job.record()->workLine + 20),
            std::vector<uint8_t>(20, 255));
    }
    {
        SCOPED_TRACE("CMYK: white is 0");
        DEVICESET set = ScanSet(8, 10, 10000, 10000);
        set.HTColorI = set.HTColorO = 4;
        TestJob job(set);
        ASSERT_EQ(job.Create(), 0);
        // Filling the line with 9 first proves that the zeros below were written by the call and
        // not left over from allocation.
        memset(job.record()->workLine, 9, 40);
        WhiteAllocFunction(nullptr, nullptr, job.index());
        EXPECT_EQ(std::vector<uint8_t>(job.record()->workLine, job.record()->workLine + 40),
            std::vector<uint8_t>(40, 0));
    }
    {
        SCOPED_TRACE("BGRA composited over white");
        DEVICESET set = ScanSet(24, 3, 10000, 10000);
        set.HTColorI = 22;
        TestJob job(set);
        ASSERT_EQ(job.Create(), 0);
        EXPECT_EQ(job.record()->workLineBytes, 9);
        // Pixels arrive as blue, green, red, alpha and leave as red, green, blue. Alpha 0 gives
        // plain white and 255 just reverses the order. For the third pixel, alpha 128 gives green
        // (200 * 128 + 255 * 127) / 255 = 227 and red 127.
        const std::vector<uint8_t> lines = { 10, 20, 30, 0, 10, 20, 30, 255, 200, 200, 0, 128, //
            1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255 };
        job.FeedNext(lines, 2);
        ASSERT_EQ(job.lines.size(), 2u);
        EXPECT_EQ(
            job.lines[0].bytes, std::vector<uint8_t>({ 255, 255, 255, 30, 20, 10, 127, 227, 227 }));
        EXPECT_EQ(job.lines[1].bytes, std::vector<uint8_t>({ 3, 2, 1, 3, 2, 1, 3, 2, 1 }));
    }
    {
        SCOPED_TRACE("kinds that differ need a colour conversion in front");
        DEVICESET set = ScanSet(8, 10, 10000, 10000);
        set.HTColorI = 2;
        TestJob job(set);
        EXPECT_EQ(job.Create(), QNZEL_ERR_NO_CONVERTED_LINE);
    }
}

TEST(Stages, TagLines)
{
    TestJob job(ScanSet(8, 4, 10000, 10000));
    ASSERT_EQ(job.Create(), 0);
    LogMark log;
    std::vector<uint8_t> lines(8, 50);
    std::vector<uint8_t> tags = { 7, 8, 9, 10, 11, 12, 13, 14 };
    // NTDCMS is called directly because this job needs a tag for each pixel. It returns the number
    // of lines taken, and afterwards the tag line holds the tags of the last line, 11 to 14, while
    // the log shows 7, the first tag passed in.
    ASSERT_EQ(NTDCMS(job.index(), lines.data(), tags.data(), 2, 0), 2);
    EXPECT_NE(log.Since().find("->ObjectLineAlloc =      7\n"), std::string::npos);
    EXPECT_EQ(std::vector<uint8_t>(job.record()->tagLine, job.record()->tagLine + 4),
        std::vector<uint8_t>({ 11, 12, 13, 14 }));
    job.End();

    TestJob untagged(ScanSet(8, 4, 10000, 10000));
    ASSERT_EQ(untagged.Create(), 0);
    LogMark log2;
    // Without tags the job fills the tag line with 1 itself, so later stages still find a value
    // for each pixel.
    untagged.FeedNext(std::vector<uint8_t>(4, 50), 1);
    EXPECT_NE(log2.Since().find("->ImageLineAlloc  = Null\n"), std::string::npos);
    EXPECT_EQ(std::vector<uint8_t>(untagged.record()->tagLine, untagged.record()->tagLine + 4),
        std::vector<uint8_t>(4, 1));
}

TEST(Tables, ChannelsOfTheColourKinds)
{
    // Pairs of kind and channel count. Kinds 0 and 200 both give 3, and a two-byte kind such as 12
    // still counts channels, not bytes.
    const int channels[][2]
        = { { 0, 3 }, { 1, 1 }, { 2, 3 }, { 4, 4 }, { 5, 5 }, { 7, 7 }, { 8, 4 }, { 9, 1 },
              { 11, 1 }, { 12, 3 }, { 13, 3 }, { 22, 4 }, { 31, 1 }, { 34, 4 }, { 200, 3 } };
    for (const auto &c : channels)
        EXPECT_EQ(ChannelNumber(c[0]), c[1]) << "kind " << c[0];
    EXPECT_EQ(ChannelBytes(11), 2);
    EXPECT_EQ(ChannelBytes(12), 2);
    EXPECT_EQ(ChannelBytes(22), 1);
}

TEST(Tables, ScreenAnchors)
{
    struct Case
    {
        const unsigned char *matrix;
        int size;
        std::vector<int> firstRow;
        int high;
    } cases[] = {
        { GradationScreenMono600, 32, { 8, 30, 144, 224, 237, 193, 65, 14, 10, 32, 146, 227 },
            252 },
        { FinenessScreenMono600, 32, { 4, 16, 110, 214, 233, 171, 41, 7 }, 255 },
        { GradationScreenMono1200, 45,
            { 1, 5, 74, 102, 122, 153, 209, 247, 239, 194, 144, 117, 97, 65, 1 }, 255 },
        { FinenessScreenMono1200, 45, { 1, 3, 36, 56, 71, 109, 193, 244, 234, 172, 95 }, 255 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        for (size_t i = 0; i < c.firstRow.size(); ++i)
            EXPECT_EQ(c.matrix[i], c.firstRow[i]) << "column " << i;
        // A pixel is set when its matrix value is at most the grey, so a lowest value of 1 keeps
        // grey 0 free of set pixels. With a highest value of 252, greys from 252 up set the full
        // cell.
        const auto [low, high] = std::minmax_element(c.matrix, c.matrix + c.size * c.size);
        EXPECT_EQ(*low, 1);
        EXPECT_EQ(*high, c.high);
    }
    // One number checks three fields: 32 * 1000 + 32 + 0 means width 32, height 32 and no shift.
    for (const ScreenInfo *info : { GradationScreenInfoMono600, FinenessScreenInfoMono600 })
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(info[i].width * 1000 + info[i].height + info[i].shift, 32032);
    for (const ScreenInfo *info : { GradationScreenInfoMono1200, FinenessScreenInfoMono1200 })
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(info[i].width * 1000 + info[i].height + info[i].shift, 45045);
    EXPECT_EQ(TONERSAVECURVE[0], 0);
    EXPECT_EQ(TONERSAVECURVE[3], 2);
    EXPECT_EQ(TONERSAVECURVE[7], 5);
    // The four points fit 70 percent, rounded: 3 gives 2.1, 7 gives 4.9 and 255 gives 178.5.
    EXPECT_EQ(TONERSAVECURVE[255], 179);
    EXPECT_EQ(HALFTONEBITMASK[0], 128);
    EXPECT_EQ(HALFTONEBITMASK[7], 1);
    // Entry 15 is 128 and not 1, so the second eight entries do not repeat the first. Pixel loops
    // therefore have to index with x % 8.
    EXPECT_EQ(HALFTONEBITMASK[15], 128);
}

TEST(Tables, LookupTableIndex)
{
    // The table is handed over to the caller and has to be released with free, not delete, hence
    // the custom deleter.
    std::unique_ptr<uint32_t, decltype(&free)> table(LutTableInfo(17, 0, 0, 0), &free);
    ASSERT_NE(table, nullptr);
    // With 17 grid points and 4 bytes per point, the steps along the three axes are 4, 68 and
    // 1156. The entries between are their sums, such as 1228 = 1156 + 68 + 4, and 19652 is the
    // full cube, 17 * 17 * 17 * 4.
    const uint32_t head[] = { 17, 4, 68, 72, 1156, 1160, 1224, 1228, 19652, 16, 4, 6200 };
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(table.get()[i], head[i]) << "entry " << i;
    // After 14 leading entries come six entries for each input value, so value v starts at 14 + 6
    // * v, which is 1544 for 255.
    const uint32_t *white = table.get() + 14 + 6 * 255;
    const uint32_t *black = table.get() + 14;
    EXPECT_EQ(
        std::vector<uint32_t>(white, white + 6), std::vector<uint32_t>({ 0, 0, 0, 6200, 0, 0 }));
    EXPECT_EQ(std::vector<uint32_t>(black, black + 6),
        std::vector<uint32_t>({ 17340, 1020, 60, 29240, 1440, 90 }));
}

TEST(Tables, TablePaths)
{
    // The buffer is both input and output. Kind 6 swaps the last four characters for "_tmp" and
    // leaves a name shorter than that alone, while the other kinds tested replace the content with
    // a directory.
    char buffer[256] = "table.LUT";
    EXPECT_EQ(GetTablePathName(6, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "table_tmp");
    char shortName[256] = "ab";
    GetTablePathName(6, shortName, sizeof shortName);
    EXPECT_STREQ(shortName, "ab");
    GetTablePathName(3, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/tmp/");
    GetTablePathName(2, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/usr/lib/");
    GetTablePathName(0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "../Profile/");
}

} // namespace
