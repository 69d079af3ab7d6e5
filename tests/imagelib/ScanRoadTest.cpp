// Whole pages through the library exactly as the scan path drives it: the
// "Scan_Device" entry, bands of three lines, and output lines written one
// after another into a reused buffer. Every output line gets its own slot
// with guard bytes behind it, so a line longer than the library says shows
// up as a changed guard (and, in the sanitizer build, as an overflow).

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
    const ScanPage page = MakeScanPage(index, mode, paperIndex);
    const int expectedBytes = page.outputBytes;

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
    output.expectedEnd = page.outputWidth;
    output.slots.resize(static_cast<size_t>(kSlots) * (expectedBytes + kGuardBytes));
    g_output = &output;

    // One band buffer, reused like the scan path's; a ramp with dark and
    // light pixels so that thresholding has work to do.
    const size_t lineBytes = static_cast<size_t>(page.pixelsPerLine) * page.scanChannels;
    std::vector<uint8_t> band(3 * lineBytes);
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = static_cast<uint8_t>(i * 7);

    bool guardsIntact = true;
    for (int done = 0; done < page.lines; done += 3) {
        const int bandLines = std::min(3, page.lines - done);
        output.StartBand();
        ASSERT_EQ(NTDCMS(job, band.data(), nullptr, bandLines, 0), bandLines);
        guardsIntact = guardsIntact && output.GuardsIntact();
    }
    EXPECT_TRUE(guardsIntact) << "a line was written past its " << expectedBytes << " bytes";
    EXPECT_EQ(output.delivered, page.outputLines);
    EXPECT_EQ(output.wrongEnds, 0);
    EXPECT_GT(EndNTDCMS(job), 0);
    g_output = nullptr;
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
