// The ratios the speed guard holds the tree to: every row with its own
// target and limit, and the verdict on a median at and past each.
#include "GuardedRatios.h"

#include <gtest/gtest.h>

namespace {

struct Rule
{
    GuardedRatio::Kind kind;
    double target;
    double limit;
};

// A downscale at most as long as the 1:1 job, a regression past half again;
// the road at most 1.5 × libjpeg-turbo alone, a regression past twice that.
const Rule rules[] = {
    { GuardedRatio::Kind::Downscale, 1.0, 1.5 },
    { GuardedRatio::Kind::Road, 1.5, 3.0 },
};

const Rule &ruleOf(GuardedRatio::Kind kind)
{
    return kind == GuardedRatio::Kind::Downscale ? rules[0] : rules[1];
}

} // namespace

TEST(GuardedRatios, EachColourHasTheDownscalesThenTheRoadsWithTheirOwnLimits)
{
    for (ScanColour colour : { ScanColour::Colour, ScanColour::Grey, ScanColour::BlackAndWhite }) {
        const std::vector<GuardedRatio> ratios = guardedRatios(colour);
        ASSERT_EQ(ratios.size(), 5u);
        const struct
        {
            GuardedRatio::Kind kind;
            int index;
        } expected[] = {
            { GuardedRatio::Kind::Downscale, 0 },
            { GuardedRatio::Kind::Downscale, 1 },
            { GuardedRatio::Kind::Road, 0 },
            { GuardedRatio::Kind::Road, 1 },
            { GuardedRatio::Kind::Road, 2 },
        };
        for (size_t i = 0; i < ratios.size(); ++i) {
            const GuardedRatio &ratio = ratios[i];
            SCOPED_TRACE(ratio.name);
            EXPECT_EQ(ratio.kind, expected[i].kind);
            EXPECT_EQ(ratio.index, expected[i].index);
            EXPECT_EQ(ratio.target, ruleOf(ratio.kind).target);
            EXPECT_EQ(ratio.limit, ruleOf(ratio.kind).limit);
        }
        EXPECT_NE(ratios[0].name.find("scale 3333 / 1:1"), std::string::npos) << ratios[0].name;
        EXPECT_NE(ratios[1].name.find("scale 6666 / 1:1"), std::string::npos) << ratios[1].name;
    }
}

TEST(GuardedRatios, VerdictAtAndPastTheTargetAndTheLimit)
{
    for (const GuardedRatio &ratio : guardedRatios(ScanColour::Grey)) {
        SCOPED_TRACE(ratio.name);
        const Rule &rule = ruleOf(ratio.kind);
        const struct
        {
            double median;
            RatioVerdict verdict;
        } cases[] = {
            { 0.5, RatioVerdict::Met },
            { rule.target, RatioVerdict::Met },
            { rule.target + 0.01, RatioVerdict::OverTarget },
            { rule.limit, RatioVerdict::OverTarget },
            { rule.limit + 0.01, RatioVerdict::Regression },
            { 100.0, RatioVerdict::Regression },
        };
        for (const auto &c : cases)
            EXPECT_EQ(judgeRatio(ratio, c.median), c.verdict) << c.median;
    }
}
