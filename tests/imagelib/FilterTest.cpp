// The five-by-five filter through real jobs: the descreen filter that job
// set-up creates, filters asked for between set-up and creation, and the
// kernel against a plain 25-tap sum.

#include "JobFixture.h"
#include "LogReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace qnzeltest;

namespace {

using Page = std::vector<std::vector<uint8_t>>;

DEVICESET FilterSet(int kind, int width, int descreen = 0)
{
    DEVICESET set = ScanSet(8, width, 10000, 10000);
    set.HTColorI = set.HTColorO = static_cast<uint8_t>(kind);
    set.HTDescreen = descreen;
    return set;
}

// A filter asked for between set-up and creation.
std::function<void(int)> AskFilter(
    int type, int strength, int X = 0, int Y = 5, const int *table = nullptr)
{
    return [=](int job) { ASSERT_EQ(StartFilterJob(job, type, 0, strength, X, Y, table), job); };
}

// Feeds the page in bands of three lines, as the scan path does, then ends
// the job so that the filter gives back the lines it holds.
std::vector<std::vector<uint8_t>> RunPage(TestJob &job, const Page &page)
{
    for (size_t n = 0; n < page.size(); n += 3) {
        std::vector<uint8_t> band;
        const size_t end = std::min(page.size(), n + 3);
        for (size_t i = n; i < end; ++i)
            band.insert(band.end(), page[i].begin(), page[i].end());
        job.FeedNext(band, static_cast<int>(end - n));
    }
    job.End();
    std::vector<std::vector<uint8_t>> out;
    for (const OutputLine &line : job.lines)
        out.push_back(line.bytes);
    return out;
}

const FilterContext *Filter(const TestJob &job)
{
    return static_cast<const FilterContext *>(job.record()->filterContext);
}

TEST(Filter, DescreenJobGivesEveryLineBackInOrder)
{
    // Horizontally flat lines rising by 10 a line: the kernel leaves a
    // straight ramp alone, so only the two lines at either end move, where
    // the first and the last line are repeated beyond the page. Lines of one
    // to three pixels fold every horizontal tap onto the line; a tap off the
    // line would read another line's bytes.
    const int bases[] = { 20, 60, 100 };
    const int moved[10] = { 4, 1, 0, 0, 0, 0, 0, 0, -1, -4 };
    for (int kind : { 1, 2 }) {
        for (int width : { 1, 2, 3, 16 }) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", width " << width);
            const int channels = ChannelNumber(kind);
            TestJob job(FilterSet(kind, width, 1));
            ASSERT_EQ(job.Create([](int index) {
                const auto *filter
                    = static_cast<const FilterContext *>(JobRecord(index)->filterContext);
                ASSERT_NE(filter, nullptr) << "the filter exists before the job is created";
                EXPECT_EQ(filter->Y, QNZEL_FILTER_ROWS);
                EXPECT_EQ(filter->C, -80);
            }),
                0);
            EXPECT_EQ(StageNames(job.record()).front(), "Filter24Adj5x5C");
            EXPECT_EQ(job.record()->heldBackLines, 2);

            Page page(10);
            for (int n = 0; n < 10; ++n)
                for (int x = 0; x < width; ++x)
                    for (int k = 0; k < channels; ++k)
                        page[size_t(n)].push_back(static_cast<uint8_t>(bases[k] + 10 * n));
            const auto out = RunPage(job, page);
            ASSERT_EQ(out.size(), 10u);
            for (int n = 0; n < 10; ++n)
                for (int x = 0; x < width; ++x)
                    for (int k = 0; k < channels; ++k)
                        ASSERT_EQ(
                            out[size_t(n)][size_t(x * channels + k)], bases[k] + 10 * n + moved[n])
                            << "line " << n << ", pixel " << x << ", channel " << k;
        }
    }
}

TEST(Filter, WindowRefillsAfterAGapFlush)
{
    // A gap longer than the two held lines flushes them; the next page
    // starts from an empty window and owes nothing to the first.
    TestJob job(FilterSet(1, 8, 1));
    ASSERT_EQ(job.Create(), 0);
    std::vector<uint8_t> first;
    for (int n = 0; n < 4; ++n)
        first.insert(first.end(), 8, static_cast<uint8_t>(20 * n));
    job.Feed(first, 4, 0);
    EXPECT_EQ(job.lines.size(), 2u);
    job.Feed(std::vector<uint8_t>(3 * 8, 200), 3, 20);
    EXPECT_EQ(job.skipped, std::vector<int>({ 16 }));
    job.End();
    ASSERT_EQ(job.lines.size(), 7u);
    for (size_t i = 4; i < 7; ++i)
        EXPECT_EQ(job.lines[i].bytes, std::vector<uint8_t>(8, 200)) << "line " << i;
}

TEST(Filter, FlatPagePassesUnchanged)
{
    const int table[25] = {};
    struct Case
    {
        const char *situation;
        int descreen;
        std::function<void(int)> prepare;
    } cases[] = {
        { "descreen of job set-up", 1, {} },
        { "sharpening, strength 30", 0, AskFilter(0, 30) },
        { "sharpening, type 1 at strength 0", 0, AskFilter(1, 0) },
        { "type 2 with its table", 0, AskFilter(2, -10, 5, 5, table) },
    };
    for (const Case &c : cases) {
        for (int kind : { 1, 2, 4 }) {
            for (int value : { 0, 77, 255 }) {
                SCOPED_TRACE(
                    testing::Message() << c.situation << ", kind " << kind << ", " << value);
                TestJob job(FilterSet(kind, 9, c.descreen));
                ASSERT_EQ(job.Create(c.prepare), 0);
                ASSERT_NE(Filter(job), nullptr);
                const std::vector<uint8_t> line(size_t(9 * ChannelNumber(kind)), uint8_t(value));
                const auto out = RunPage(job, Page(6, line));
                EXPECT_EQ(out, Page(6, line));
            }
        }
    }
}

TEST(Filter, IsolatedPixelMovesByTheKernelAmounts)
{
    // One pixel differs from a grey page: it moves by D / 80 (smoothing) or
    // D / 40 (sharpening), by half that where |D| passes the limit, and its
    // neighbours move by the weight they give it (4, 2 or 1 of 64).
    struct Case
    {
        const char *situation;
        int strength, page, pixel;
        int centre, weight4, weight2, weight1;
    } cases[] = {
        { "light dot smoothed by D / 80", -80, 255, 215, 245, 253, 254, 255 },
        { "black dot past the limit, by D / 160", -80, 255, 0, 95, 243, 249, 252 },
        { "dot sharpened by D / 40", 30, 128, 100, 58, 130, 129, 128 },
        { "sharpening stops at black", 30, 128, 10, 0, 139, 133, 130 },
    };
    const int size = 9, at = 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        TestJob job(FilterSet(1, size));
        ASSERT_EQ(job.Create(AskFilter(0, c.strength)), 0);
        Page page(size, std::vector<uint8_t>(size, uint8_t(c.page)));
        page[at][at] = uint8_t(c.pixel);
        const auto out = RunPage(job, page);
        ASSERT_EQ(out.size(), size_t(size));
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int dx = std::abs(x - at), dy = std::abs(y - at);
                int expected = c.page;
                if (dx == 0 && dy == 0)
                    expected = c.centre;
                else if (dx <= 2 && dy <= 2) {
                    const int weight = (dx == 2 ? 1 : 2) * (dy == 2 ? 1 : 2);
                    expected = weight == 4 ? c.weight4 : weight == 2 ? c.weight2 : c.weight1;
                }
                EXPECT_EQ(out[size_t(y)][size_t(x)], expected) << "pixel " << x << ", line " << y;
            }
        }
    }
}

// The kernel as written down: 25 weighted taps per byte; on the first two
// and the last two pixels the outer taps fold inwards, and every tap stays
// on the line.
std::vector<uint8_t> ReferenceFilter(
    const Page &rows, int pixels, int channels, int strength, bool luminanceOnly)
{
    static const int kWeights[5][5] = { { 1, 2, 2, 2, 1 }, { 2, 4, 4, 4, 2 }, { 2, 4, 4, 4, 2 },
        { 2, 4, 4, 4, 2 }, { 1, 2, 2, 2, 1 } };
    const auto tapPixel = [&](int x, int t) {
        int d = t;
        if (t < 0 && x == 0)
            d = 0;
        else if (t < 0 && x == 1)
            d = channels == 1 ? -1 : 0;
        if (t != 0 && x == pixels - 2)
            d = t < 0 ? -1 : 1;
        else if (t != 0 && x == pixels - 1)
            d = t > 0 || channels == 1 ? 0 : -1;
        return std::clamp(x + d, 0, pixels - 1);
    };
    const int divisor = strength < 0 ? -80 : 40;
    const int limit = strength < 0 ? 3200 : 16384;
    std::vector<uint8_t> out = rows[2];
    for (int x = 0; x < pixels; ++x) {
        for (int k = 0; k < (luminanceOnly ? 1 : channels); ++k) {
            int sum = 0;
            for (int r = 0; r < 5; ++r)
                for (int t = -2; t <= 2; ++t)
                    sum += kWeights[r][t + 2]
                        * rows[size_t(r)][size_t(tapPixel(x, t) * channels + k)];
            const int centre = rows[2][size_t(x * channels + k)];
            const int d = 64 * centre - sum;
            const int step = std::abs(d) <= limit ? d / divisor : d / (2 * divisor);
            out[size_t(x * channels + k)] = uint8_t(std::clamp(centre + step, 0, 255));
        }
    }
    return out;
}

// Fills the window rows, runs the job's kernel and returns the working line.
std::vector<uint8_t> RunKernel(TestJob &job, const Page &rows)
{
    SourceInfRecord *record = job.record();
    const auto *filter = Filter(job);
    for (int r = 0; r < QNZEL_FILTER_ROWS; ++r)
        std::copy(rows[size_t(r)].begin(), rows[size_t(r)].end(), filter->rows[r]);
    filter->kernel(record->width, filter->rows, record->workLineBytes, filter->window, job.index());
    return std::vector<uint8_t>(record->workLine, record->workLine + record->workLineBytes);
}

TEST(Filter, SeparableKernelEqualsTheFullSum)
{
    std::mt19937 random(21);
    struct Case
    {
        int kind, type, strength;
    } cases[] = {
        { 1, 0, -80 },
        { 1, 1, 0 },
        { 2, 0, -80 },
        { 2, 0, 25 },
        { 4, 0, -3 },
        { 2, 16, -80 }, // luminance only: U and V pass as they are
        { 2, 16, 40 },
    };
    for (const Case &c : cases) {
        for (int width : { 1, 2, 3, 4, 5, 6, 7, 64, 333 }) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", type " << c.type
                                            << ", strength " << c.strength << ", width " << width);
            const int channels = ChannelNumber(c.kind);
            TestJob job(FilterSet(c.kind, width));
            ASSERT_EQ(job.Create(AskFilter(c.type, c.strength)), 0);
            for (int round = 0; round < 20; ++round) {
                // Half the windows full range, half of low contrast, so that
                // both sides of the limit are met often.
                const int low = round % 2 ? 100 : 0, high = round % 2 ? 160 : 255;
                std::uniform_int_distribution<int> value(low, high);
                Page rows(5, std::vector<uint8_t>(size_t(width * channels)));
                for (auto &row : rows)
                    for (auto &byte : row)
                        byte = uint8_t(value(random));
                ASSERT_EQ(RunKernel(job, rows),
                    ReferenceFilter(rows, width, channels, c.strength, c.type == 16))
                    << "round " << round;
            }
        }
    }
}

TEST(Filter, LimitOfTheSmoothing)
{
    // Flat lines: D = 8 x (6 x centre - the other rows by weight).
    struct Case
    {
        const char *situation;
        Page::value_type column;
        int expected;
    } cases[] = {
        { "D = 3200, within the limit: by D / 80", { 0, 50, 100, 50, 0 }, 60 },
        { "D = 3208, past the limit: by D / 160", { 0, 50, 100, 49, 1 }, 80 },
    };
    TestJob job(FilterSet(1, 8));
    ASSERT_EQ(job.Create(AskFilter(0, -80)), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        Page rows;
        for (uint8_t value : c.column)
            rows.emplace_back(8, value);
        EXPECT_EQ(RunKernel(job, rows), std::vector<uint8_t>(8, uint8_t(c.expected)));
    }
}

TEST(Filter, LuminanceVariant)
{
    struct Anchor
    {
        std::vector<uint8_t> rgb, yuv;
    } anchors[] = {
        { { 255, 255, 255 }, { 255, 128, 128 } },
        { { 0, 0, 0 }, { 0, 128, 128 } },
        { { 255, 0, 0 }, { 76, 84, 255 } },
    };
    for (const Anchor &a : anchors) {
        std::vector<uint8_t> yuv(3);
        RGB2YUV(a.rgb.data(), yuv.data());
        EXPECT_EQ(yuv, a.yuv);
    }

    std::vector<uint8_t> red(3);
    YUV2RGB(anchors[2].yuv.data(), red.data());
    EXPECT_EQ(red, anchors[2].rgb);

    // On a flat page the filter changes nothing: what comes out is the way
    // to YUV and back.
    for (const Anchor &a : anchors) {
        TestJob job(FilterSet(2, 6));
        ASSERT_EQ(job.Create(AskFilter(16, -80)), 0);
        EXPECT_EQ(StageNames(job.record()),
            std::vector<std::string>({ "Rgb2YccFilter", "Filter24Adj5x5C", "Ycc2RGBFilter",
                "Color2Color", "ByteToDevice" }));
        std::vector<uint8_t> yuv(3), back(3), line, expected;
        RGB2YUV(a.rgb.data(), yuv.data());
        YUV2RGB(yuv.data(), back.data());
        for (int x = 0; x < 6; ++x) {
            line.insert(line.end(), a.rgb.begin(), a.rgb.end());
            expected.insert(expected.end(), back.begin(), back.end());
        }
        EXPECT_EQ(RunPage(job, Page(5, line)), Page(5, expected));
    }
}

TEST(Filter, SettingsThatMakeNoFilterAndWindowHeights)
{
    const int table[25] = {};
    struct Case
    {
        const char *situation;
        int type, strength, X, Y;
        const int *table;
        const char *log; // refusal logged, or null when a filter is made
        int windowRows;
    } cases[] = {
        { "type 2 without a table", 2, -80, 5, 5, nullptr, "DisableE", 0 },
        { "type 3 without a width", 3, -80, 0, 5, table, "DisableE", 0 },
        { "type 4 without a height", 4, -80, 5, 0, table, "DisableE", 0 },
        { "type 0 at strength 0 without a table", 0, 0, 0, 5, nullptr, "Disable0", 0 },
        { "type 0 at strength 0 with a table", 0, 0, 0, 5, table, nullptr, 5 },
        { "no window height given", 0, -80, 0, 0, nullptr, nullptr, 5 },
        { "a window lower than the kernel", 1, 10, 0, 3, nullptr, nullptr, 5 },
        { "a taller window", 1, -80, 0, 7, nullptr, nullptr, 7 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        LogMark log;
        TestJob job(FilterSet(1, 4));
        ASSERT_EQ(job.Create(AskFilter(c.type, c.strength, c.X, c.Y, c.table)), 0);
        if (c.log) {
            EXPECT_NE(log.Since().find(std::string("->StartFilterJob  = ") + c.log + "\n"),
                std::string::npos);
            EXPECT_EQ(Filter(job), nullptr);
            EXPECT_EQ(job.record()->heldBackLines, 0);
            continue;
        }
        ASSERT_NE(Filter(job), nullptr);
        EXPECT_EQ(Filter(job)->Y, c.windowRows);
        EXPECT_EQ(job.record()->heldBackLines, (c.windowRows - 1) / 2);
        const auto out = RunPage(job, Page(10, std::vector<uint8_t>(4, 90)));
        EXPECT_EQ(out.size(), 10u) << "every line comes back";
    }
    EXPECT_EQ(StartFilterJob(7, 0, 0, -80, 0, 5, nullptr), -1401) << "no such job";
}

} // namespace
