// Whole pages through the library exactly as the scan path drives it: the
// "Scan_Device" entry, bands of three lines, and output lines written one
// after another into a reused buffer. Every output line gets its own slot
// with guard bytes behind it, so a line longer than the library says shows
// up as a changed guard (and, in the sanitizer build, as an overflow).

#include "JobFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

using namespace qnzeltest;

namespace {

struct Resolution
{
    int output, horizontal, vertical;
};

// Output and scan resolutions of the five resolution indexes.
constexpr Resolution kResolutions[5] = { { 100, 300, 300 }, { 200, 300, 300 }, { 300, 300, 300 },
    { 600, 600, 600 }, { 1200, 1200, 600 } };

struct Paper
{
    const char *name;
    float width, height; // inches
};

constexpr Paper kPapers[2] = { { "A4", 8.268f, 11.693f }, { "Letter", 8.5f, 11.0f } };

enum class Mode { BlackAndWhite, Grey, Colour };

constexpr uint8_t kGuard = 0xA5;
constexpr int kGuardBytes = 16;
constexpr int kSlots = 8; // a band of three lines gives at most six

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

class ScanRoad : public testing::TestWithParam<std::tuple<int, Mode, int>>
{
};

TEST_P(ScanRoad, WholePage)
{
    const auto [index, mode, paperIndex] = GetParam();
    const Resolution resolution = kResolutions[index];
    const Paper paper = kPapers[paperIndex];
    const int bits = mode == Mode::BlackAndWhite ? 1 : mode == Mode::Grey ? 8 : 24;
    const int scanChannels = mode == Mode::Colour ? 3 : 1;

    // The scan path's own arithmetic, single precision, truncating.
    const int pixelsPerLine
        = (static_cast<int>(resolution.horizontal * paper.width) + 31) / 32 * 32;
    const int lines = static_cast<int>(resolution.vertical * paper.height);
    const int scaleX
        = static_cast<int>(static_cast<float>(resolution.output) / resolution.horizontal * 10000);
    const int scaleY
        = static_cast<int>(static_cast<float>(resolution.output) / resolution.vertical * 10000);

    const int outputWidth = static_cast<int>(int64_t(pixelsPerLine) * scaleX / 10000);
    const int expectedBytes = bits == 1 ? (outputWidth + 7) / 8 : outputWidth * bits / 8;
    const int64_t expectedLines = int64_t(lines) * scaleY / 10000;

    DEVICESET set = ScanSet(bits, pixelsPerLine, scaleX, scaleY);
    set.HTResolute = resolution.horizontal / 50;
    set.GetLineBuffer = LockBuffer;
    set.LineDone = UnlockBuffer;
    set.Skip = nullptr;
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

    // One band buffer, reused like the scan path's; a ramp with dark and
    // light pixels so that thresholding has work to do.
    const size_t lineBytes = static_cast<size_t>(pixelsPerLine) * scanChannels;
    std::vector<uint8_t> band(3 * lineBytes);
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = static_cast<uint8_t>(i * 7);

    bool guardsIntact = true;
    for (int done = 0; done < lines; done += 3) {
        const int bandLines = std::min(3, lines - done);
        output.StartBand();
        ASSERT_EQ(NTDCMS(job, band.data(), nullptr, bandLines, 0), bandLines);
        guardsIntact = guardsIntact && output.GuardsIntact();
    }
    EXPECT_TRUE(guardsIntact) << "a line was written past its " << expectedBytes << " bytes";
    EXPECT_EQ(output.delivered, expectedLines);
    EXPECT_EQ(output.wrongEnds, 0);
    EXPECT_GT(EndNTDCMS(job), 0);
    g_output = nullptr;
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, Mode, int>> &info)
{
    const auto [index, mode, paper] = info.param;
    const char *modeName = mode == Mode::BlackAndWhite ? "BlackAndWhite"
        : mode == Mode::Grey                           ? "Grey"
                                                       : "Colour";
    return "Index" + std::to_string(index) + "_" + modeName + "_" + kPapers[paper].name;
}

INSTANTIATE_TEST_SUITE_P(AllSettings, ScanRoad,
    testing::Combine(testing::Range(0, 5),
        testing::Values(Mode::BlackAndWhite, Mode::Grey, Mode::Colour), testing::Values(0, 1)),
    CaseName);

} // namespace
