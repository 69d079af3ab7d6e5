// Every allocation failure of the colour and adjustment set-up, through the
// test copy of the library: the nth allocation of a job's creation is made
// to fail for n = 1, 2, ... until the creation makes no more, and each
// failure must come back as its code, with the half-built job released
// like any other.

#include "ColourStages.h"
#include "JobFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

extern "C" void QnzelFailAllocation(int nth);
extern "C" int QnzelAllocationArmed(void);

using namespace qnzeltest;

namespace {

using Words = std::array<int32_t, QNZEL_ADJUST_WORDS>;

DEVICESET KindSet(int in, int out, int method)
{
    DEVICESET set = ScanSet(8, 16, 10000, 10000);
    set.HTMethod = method;
    set.HTColorI = static_cast<uint8_t>(in);
    set.HTColorO = static_cast<uint8_t>(out);
    return set;
}

// The codes of failing each allocation that `step` makes, one at a time.
// `step` gets the index of a job that line allocation has set up.
std::set<int> FailEachAllocation(const DEVICESET &base, const std::function<int(int)> &step)
{
    std::set<int> codes;
    for (int nth = 1; nth < 64; ++nth) {
        DEVICESET set = base;
        char entry[] = "Scan_Device";
        const int job = InitDeviceCMS(&set, entry);
        EXPECT_GE(job, 0);
        QnzelFailAllocation(nth);
        const int result = step(job);
        const bool failed = !QnzelAllocationArmed();
        QnzelFailAllocation(0);
        EndNTDCMS(job);
        if (!failed) {
            EXPECT_GE(result, 0) << "without a failure the set-up succeeds";
            return codes;
        }
        EXPECT_LT(result, 0) << "allocation " << nth << " failed unnoticed";
        codes.insert(result);
    }
    ADD_FAILURE() << "the set-up never ran out of allocations";
    return codes;
}

TEST(AllocationFaults, ColourConversion)
{
    struct Case
    {
        const char *situation;
        int in, out, method;
        std::set<int> codes;
    } cases[] = {
        { "RGB grid", 2, 2, 1,
            { QNZEL_ERR_COLOUR_CONTEXT, QNZEL_ERR_CONVERTED_LINE, QNZEL_ERR_RGB_GRID } },
        { "gray curve", 1, 1, 8,
            { QNZEL_ERR_COLOUR_CONTEXT, QNZEL_ERR_CONVERTED_LINE, QNZEL_ERR_GRAY_CURVE } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        const std::set<int> codes
            = FailEachAllocation(KindSet(c.in, c.out, c.method), CreateNTDCMS);
        for (int code : c.codes)
            EXPECT_TRUE(codes.count(code)) << "code " << code;
    }
}

TEST(AllocationFaults, Adjustment)
{
    const unsigned char curves[768] = {};
    struct Case
    {
        const char *situation;
        int flags, kind;
        bool userCurves;
        std::set<int> codes;
    } cases[] = {
        { "temperature of RGB", QNZEL_ADJUST_TEMPERATURE, 2, false,
            { QNZEL_ERR_ADJUST_CONTEXT, QNZEL_ERR_ADJUST_LINEAR, QNZEL_ERR_ADJUST_TEMPERATURE } },
        { "balance", QNZEL_ADJUST_BALANCE, 1, false,
            { QNZEL_ERR_ADJUST_CONTEXT, QNZEL_ERR_ADJUST_BALANCE } },
        { "gamma curves", QNZEL_ADJUST_GAMMA_CURVES, 1, false,
            { QNZEL_ERR_ADJUST_CONTEXT, QNZEL_ERR_ADJUST_GAMMA } },
        { "user curves", 0, 2, true, { QNZEL_ERR_ADJUST_CONTEXT, QNZEL_ERR_ADJUST_CURVES } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        Words request = {};
        request[QNZEL_ADJUST_FLAGS] = c.flags;
        const std::set<int> codes
            = FailEachAllocation(KindSet(c.kind, c.kind, 0), [&](int job) -> int {
                  if (c.userCurves)
                      return StartAdjustCurveJob(job, curves, nullptr);
                  // Through the job's creation, as the process-wide request does it.
                  StartColorAdjust(request.data());
                  const int result = CreateNTDCMS(job);
                  const Words none = {};
                  StartColorAdjust(none.data());
                  return result;
              });
        for (int code : c.codes)
            EXPECT_TRUE(codes.count(code)) << "code " << code;
    }
    const Words balance = { QNZEL_ADJUST_BALANCE };
    EXPECT_EQ(StartAdjustCurveJob(0, nullptr, balance.data()), QNZEL_ERR_ADJUST_NO_JOBS);
}

} // namespace
