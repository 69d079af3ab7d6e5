// Whole pages through the library exactly as the scan path drives it: the
// "Scan_Device" entry, bands of three lines, and output lines written one
// after another into a reused buffer. Every output line gets its own slot
// with guard bytes behind it, so a line longer than the library says shows
// up as a changed guard (and, in the sanitizer build, as an overflow).
//
// What each band must deliver, and every pixel of it, is worked out here
// from the scaler's rule one step at a time, not from the library's
// formulas: across a line, a position in 1/32 pixel that grows by
// 320000 / HTScaleX for each output pixel picks the source pixel; down the
// page, an accumulator of HTScaleY passes a line each time it reaches 10000
// (HorizontalSources and VerticalRule below). Each input pixel's value tells
// its line and column apart from its neighbours', so a pick of the wrong
// pixel or line shows.

#include "ScanPages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

using namespace qnzeltest;

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr int kGuardBytes = 16;
constexpr int kSlots = 8; // a band of three lines gives at most six
constexpr int kBandLines = 3;

// The input page: pixel x of line n, channel c.
uint8_t InputValue(Mode mode, int x, int n, int c)
{
    switch (mode) {
    case Mode::BlackAndWhite: {
        // White or black by a scrambled bit of the line and the column.
        const uint32_t mixed = uint32_t(x) * 0x9E3779B1u ^ uint32_t(n) * 0x85EBCA77u;
        return (mixed >> 29) & 1 ? 255 : 0;
    }
    case Mode::Grey:
        return static_cast<uint8_t>(x * 7 + n * 11);
    case Mode::Colour:
    default:
        return static_cast<uint8_t>(c == 0 ? x : c == 1 ? (x >> 8) + 32 * n : 3 * n);
    }
}

// Horizontal reduction: a position in 1/32 pixel starts at 0;
// output pixel x takes the source pixel at the position's whole part, and
// the position grows by the step 320000 / HTScaleX. At 1:1 each pixel is its
// own source. The scan path never enlarges across a line.
std::vector<int> HorizontalSources(int width, int scaleX)
{
    std::vector<int> sources(static_cast<size_t>(int64_t(width) * scaleX / 10000));
    const int step = 320000 / scaleX;
    int64_t position = 0;
    for (size_t x = 0; x < sources.size(); ++x) {
        sources[x] = scaleX == 10000 ? static_cast<int>(x) : static_cast<int>(position / 32);
        position += step;
    }
    return sources;
}

// Vertical scaling, one input line at a time: how often each
// is passed on. A reducer adds HTScaleY to its accumulator and passes the
// line once when that reaches 10000 (taking 10000 off), else drops it; an
// enlarger adds twice HTScaleY and passes the line once for each 20000 it can
// take off.
class VerticalRule
{
public:
    explicit VerticalRule(int scaleY)
        : m_scale(scaleY)
    { }
    int Passes()
    {
        if (m_scale == 10000)
            return 1;
        int passes = 0;
        if (m_scale < 10000) {
            m_accumulator += m_scale;
            if (m_accumulator >= 10000) {
                m_accumulator -= 10000;
                passes = 1;
            }
        } else {
            m_accumulator += 2 * m_scale;
            while (m_accumulator >= 20000) {
                m_accumulator -= 20000;
                ++passes;
            }
        }
        return passes;
    }

private:
    int m_scale;
    int m_accumulator = 0;
};

// The output side of the scan path: lock hands out the next slot, unlock
// counts the line and checks that nothing was written past it.
struct RoadOutput
{
    std::vector<uint8_t> slots;
    int lineBytes = 0;
    int next = 0;
    int64_t delivered = 0;
    int64_t wrongEnds = 0;
    int expectedEnd = 0;

    unsigned char *Slot(int i)
    {
        return slots.data() + static_cast<size_t>(i) * (lineBytes + kGuardBytes);
    }
    void StartBand()
    {
        next = 0;
        memset(slots.data(), kGuard, slots.size());
    }
    bool GuardsIntact()
    {
        for (int i = 0; i < kSlots; ++i) {
            const unsigned char *guard = Slot(i) + lineBytes;
            for (int k = 0; k < kGuardBytes; ++k)
                if (guard[k] != kGuard)
                    return false;
        }
        return true;
    }
};

RoadOutput *g_output = nullptr;

unsigned char *LockBuffer()
{
    if (g_output->next >= kSlots)
        return nullptr;
    return g_output->Slot(g_output->next);
}

void UnlockBuffer(int first, int end, int, int)
{
    ++g_output->next;
    ++g_output->delivered;
    if (first != 0 || end != g_output->expectedEnd)
        ++g_output->wrongEnds;
}

// The output line that input line n must become: the picked pixels, as
// bytes, or for black and white as bits (most significant first, set for a
// value of at least the threshold 127, the rest of the last byte clear).
std::vector<uint8_t> ExpectedLine(Mode mode, const std::vector<int> &sources, int n, int bytes)
{
    std::vector<uint8_t> line(static_cast<size_t>(bytes), 0);
    for (size_t x = 0; x < sources.size(); ++x) {
        if (mode == Mode::BlackAndWhite) {
            if (InputValue(mode, sources[x], n, 0) >= 127)
                line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        } else {
            const int channels = mode == Mode::Colour ? 3 : 1;
            for (int c = 0; c < channels; ++c)
                line[x * channels + c] = InputValue(mode, sources[x], n, c);
        }
    }
    return line;
}

class ScanRoad : public testing::TestWithParam<std::tuple<int, Mode, int>>
{
};

TEST_P(ScanRoad, WholePage)
{
    const auto [index, mode, paperIndex] = GetParam();
    const ScanPage page = MakeScanPage(index, mode, paperIndex);
    const int pixelsPerLine = page.pixelsPerLine;
    const int lines = page.lines;
    const int scanChannels = page.scanChannels;

    const std::vector<int> sources = HorizontalSources(pixelsPerLine, page.scaleX);
    const int outputWidth = static_cast<int>(sources.size());
    const int expectedBytes = page.bits == 1 ? (outputWidth + 7) / 8 : outputWidth * page.bits / 8;

    DEVICESET set = page.set;
    set.GetLineBuffer = LockBuffer;
    set.LineDone = UnlockBuffer;
    char entry[] = "Scan_Device";
    const int job = InitDeviceCMS(&set, entry);
    ASSERT_EQ(job, 0);
    ASSERT_EQ(CreateNTDCMS(job), job);
    ASSERT_EQ(GetOutputLineBytes(job), expectedBytes);

    RoadOutput output;
    output.lineBytes = expectedBytes;
    output.expectedEnd = outputWidth;
    output.slots.resize(static_cast<size_t>(kSlots) * (expectedBytes + kGuardBytes));
    g_output = &output;

    // One band buffer, reused like the scan path's.
    const size_t lineBytes = static_cast<size_t>(pixelsPerLine) * scanChannels;
    std::vector<uint8_t> band(kBandLines * lineBytes);

    VerticalRule vertical(page.scaleY);
    std::vector<int> expectedPerBand, deliveredPerBand;
    int64_t expectedLines = 0;
    bool guardsIntact = true;
    int wrongLines = 0;
    for (int done = 0; done < lines; done += kBandLines) {
        const int bandLines = std::min(kBandLines, lines - done);
        std::vector<int> passedLines; // the input line of each output line
        for (int i = 0; i < bandLines; ++i) {
            const int n = done + i;
            for (int x = 0; x < pixelsPerLine; ++x)
                for (int c = 0; c < scanChannels; ++c)
                    band[i * lineBytes + static_cast<size_t>(x * scanChannels + c)]
                        = InputValue(mode, x, n, c);
            for (int passes = vertical.Passes(); passes > 0; --passes)
                passedLines.push_back(n);
        }
        expectedPerBand.push_back(static_cast<int>(passedLines.size()));
        expectedLines += static_cast<int64_t>(passedLines.size());

        output.StartBand();
        ASSERT_EQ(NTDCMS(job, band.data(), nullptr, bandLines, 0), bandLines);
        deliveredPerBand.push_back(output.next);
        guardsIntact = guardsIntact && output.GuardsIntact();
        for (int i = 0; i < std::min<int>(output.next, static_cast<int>(passedLines.size())); ++i) {
            const std::vector<uint8_t> expected
                = ExpectedLine(mode, sources, passedLines[static_cast<size_t>(i)], expectedBytes);
            if (memcmp(output.Slot(i), expected.data(), expected.size()) != 0 && wrongLines++ == 0)
                ADD_FAILURE() << "band from input line " << done << ", output line " << i
                              << " (input line " << passedLines[static_cast<size_t>(i)]
                              << ") differs from the picked pixels";
        }
    }
    EXPECT_TRUE(guardsIntact) << "a line was written past its " << expectedBytes << " bytes";
    EXPECT_EQ(wrongLines, 0) << "output lines with wrong pixels";
    EXPECT_EQ(deliveredPerBand, expectedPerBand) << "lines delivered per band of three";
    EXPECT_EQ(output.delivered, expectedLines);
    EXPECT_EQ(output.wrongEnds, 0);
    EXPECT_GT(EndNTDCMS(job), 0);
    g_output = nullptr;
}

// The figures the rules give for an A4 page scanned at 300 dpi (3507 lines),
// which the library is known to deliver: a third keeps the first line of
// every band but the first, two thirds the first two lines of every band but
// the first, of which it keeps the middle one.
TEST(ScanRoadRules, BandsOfAnA4PageAt300Dpi)
{
    struct Case
    {
        int scaleY;
        std::vector<int> firstBands;
        int64_t total;
    } cases[] = {
        { 3333, { 0, 1, 1, 1 }, 1168 },
        { 6666, { 1, 2, 2, 2 }, 2337 },
        { 10000, { 3, 3, 3, 3 }, 3507 },
        { 20000, { 6, 6, 6, 6 }, 7014 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scaleY);
        VerticalRule vertical(c.scaleY);
        std::vector<int> bands;
        int64_t total = 0;
        for (int line = 0; line < 3507; line += kBandLines) {
            int passed = 0;
            for (int i = 0; i < kBandLines; ++i)
                passed += vertical.Passes();
            bands.push_back(passed);
            total += passed;
        }
        EXPECT_EQ(std::vector<int>(bands.begin(), bands.begin() + 4), c.firstBands);
        EXPECT_EQ(total, c.total);
    }
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, Mode, int>> &info)
{
    const auto [index, mode, paper] = info.param;
    return PageName(index, mode, paper);
}

INSTANTIATE_TEST_SUITE_P(AllSettings, ScanRoad,
    testing::Combine(testing::Range(0, 5),
        testing::Values(Mode::BlackAndWhite, Mode::Grey, Mode::Colour), testing::Values(0, 1)),
    CaseName);

} // namespace
