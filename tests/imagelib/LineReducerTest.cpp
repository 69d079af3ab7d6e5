// The horizontal reducer's kernels against the rule they all implement:
// output pixel x is source pixel (x * step) >> 5. Every set of kernels the
// processor has runs over a table of steps, pixel sizes and line lengths,
// from a separate line and in place. Lines are heap blocks of exactly the
// bytes a kernel may touch, so the sanitizers see any byte read or written
// past them.

#include "LineReducer.h"

#include "qnzel4qcl_internal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Kernels = LineReducer::Kernels;

std::vector<uint8_t> Expected(
    const std::vector<uint8_t> &source, int count, int step, int pixelBytes)
{
    std::vector<uint8_t> out(static_cast<size_t>(count) * pixelBytes);
    for (int x = 0; x < count; ++x)
        for (int c = 0; c < pixelBytes; ++c)
            out[static_cast<size_t>(x) * pixelBytes + c] = source[static_cast<size_t>(
                ((int64_t(x) * step) >> QNZEL_SUBPIXEL_SHIFT) * pixelBytes + c)];
    return out;
}

// A heap line of exactly `bytes`, filled with a pattern that tells every
// byte from its neighbours.
std::unique_ptr<uint8_t[]> Line(size_t bytes, uint8_t seed)
{
    std::unique_ptr<uint8_t[]> line(new uint8_t[bytes == 0 ? 1 : bytes]);
    for (size_t i = 0; i < bytes; ++i)
        line[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
    return line;
}

TEST(LineReducer, EveryKernelFollowsThePixelRule)
{
    // The scan path's thirds and two thirds, the other whole and half
    // steps the portable loops know, and steps no kernel knows.
    const int steps[] = { 32, 33, 40, 48, 49, 64, 80, 96, 100, 128, 160, 320, 999 };
    const int pixelSizes[] = { 1, 2, 3, 4, 6 };
    const int counts[] = { 0, 1, 2, 5, 15, 16, 17, 21, 22, 63, 64, 65, 128, 129, 200, 1663 };
    int kernelSets = 0;
    for (const Kernels limit :
        { Kernels::Portable, Kernels::Ssse3, Kernels::Avx2, Kernels::Avx512Vbmi }) {
        bool tried = false;
        for (const int step : steps) {
            for (const int pixelBytes : pixelSizes) {
                for (const int count : counts) {
                    // Exactly the source pixels, or room to read past them.
                    for (const int slack : { 0, 200 }) {
                        SCOPED_TRACE(testing::Message()
                            << "limit " << int(limit) << ", step " << step << ", " << pixelBytes
                            << " bytes a pixel, " << count << " pixels, slack " << slack);
                        const int64_t sourceBytes = count == 0
                            ? 0
                            : (((int64_t(count) - 1) * step >> QNZEL_SUBPIXEL_SHIFT) + 1)
                                    * pixelBytes
                                + slack;
                        std::unique_ptr<LineReducer> reducer(LineReducer::Create(
                            step, pixelBytes, sourceBytes / pixelBytes + 1, limit));
                        ASSERT_NE(reducer, nullptr);
                        if (reducer->kernels() == limit)
                            tried = true;
                        auto source = Line(static_cast<size_t>(sourceBytes), uint8_t(step));
                        const std::vector<uint8_t> copy(source.get(), source.get() + sourceBytes);
                        const std::vector<uint8_t> expected
                            = Expected(copy, count, step, pixelBytes);

                        auto out = Line(expected.size(), 0);
                        reducer->Reduce(out.get(), source.get(), count, sourceBytes);
                        ASSERT_EQ(
                            std::vector<uint8_t>(out.get(), out.get() + expected.size()), expected)
                            << "from a separate line";

                        reducer->Reduce(source.get(), source.get(), count, sourceBytes);
                        ASSERT_EQ(
                            std::vector<uint8_t>(source.get(), source.get() + expected.size()),
                            expected)
                            << "in place";
                        EXPECT_EQ(std::vector<uint8_t>(
                                      source.get() + expected.size(), source.get() + sourceBytes),
                            std::vector<uint8_t>(
                                copy.begin() + static_cast<int64_t>(expected.size()), copy.end()))
                            << "bytes past the reduced line changed";
                    }
                }
            }
        }
        kernelSets += tried;
    }
    RecordProperty("kernel sets tried", kernelSets);
    EXPECT_GE(kernelSets, 1);
}

TEST(LineReducer, StepsBelowOnePixelAreRefused)
{
    EXPECT_EQ(LineReducer::Create(31, 1, 100), nullptr);
    EXPECT_EQ(LineReducer::Create(0, 3, 100), nullptr);
    EXPECT_EQ(LineReducer::Create(48, 0, 100), nullptr);
}

} // namespace
