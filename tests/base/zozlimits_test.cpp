/*
 * Tests minimum and maximum bounds that are switched on per axis, next to a separate overall
 * active flag. Apply answers a clamped triple, going by the axis switches and not by the overall
 * flag. ExpectTriple can compare exactly, because a clamped component is either the input or one
 * of the bounds and nothing is rounded.
 */
#include "zudavi/base/zozlimits.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zudavi;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();

void ExpectTriple(const ZozDouble3& actual, double x, double y, double z)
{
    EXPECT_EQ(actual[0], x);
    EXPECT_EQ(actual[1], y);
    EXPECT_EQ(actual[2], z);
}
} // namespace

TEST(ZozLimits, DefaultsAndFlags)
{
    ZozLimits limits;
    EXPECT_FALSE(limits.GetActive());
    EXPECT_FALSE(limits.GetAnyMinMaxActive());
    ExpectTriple(limits.GetMin(), 0, 0, 0);
    ExpectTriple(limits.GetMax(), 0, 0, 0);

    limits.SetActive(true);
    EXPECT_FALSE(limits.GetAnyMinMaxActive()); // bit 0 alone is not a bound
    limits.SetMinActive(false, true, false);
    limits.SetMaxZActive(true);
    bool x, y, z;
    limits.GetMinActive(x, y, z);
    EXPECT_TRUE(!x && y && !z);
    // The switches for minimum and maximum are independent: y is off here although its minimum is
    // on.
    limits.GetMaxActive(x, y, z);
    EXPECT_TRUE(!x && !y && z);
    EXPECT_TRUE(limits.GetAnyMinMaxActive());
    limits.SetMinYActive(false);
    limits.SetMaxZActive(false);
    EXPECT_FALSE(limits.GetAnyMinMaxActive());
    EXPECT_TRUE(limits.GetActive());
}

TEST(ZozLimits, ApplyClampsActiveAxes)
{
    ZozLimits limits;
    limits.SetActive(true);
    ExpectTriple(limits.Apply(ZozDouble3(-5, 50, 3)), -5, 50, 3); // only bit 0: unchanged

    limits.SetMinXActive(true);
    limits.SetMaxXActive(true);
    limits.SetMin(ZozDouble3(0, -1, -1));
    limits.SetMax(ZozDouble3(10, 1, 1));
    // Only x is switched on, so -5 rises to 0 while 50 stays, though the y maximum is 1.
    ExpectTriple(limits.Apply(ZozDouble3(-5, 50, 3)), 0, 50, 3);
    ExpectTriple(limits.Apply(ZozDouble3(15, 0, 0)), 10, 0, 0);
    limits.SetActive(false); // Apply does not consult the active bit
    ExpectTriple(limits.Apply(ZozDouble3(-5, 50, 3)), 0, 50, 3);

    // Minimum above maximum: the maximum wins.
    limits.SetMin(ZozDouble3(8, 0, 0));
    limits.SetMax(ZozDouble3(2, 0, 0));
    // 5 breaks both bounds, being below 8 and above 2; the answer is 2.
    ExpectTriple(limits.Apply(ZozDouble3(5, 0, 0)), 2, 0, 0);

    // NaN component stays NaN; a NaN bound leaves the component alone.
    EXPECT_TRUE(std::isnan(limits.Apply(ZozDouble3(kNaN, 0, 0))[0]));
    limits.SetMin(ZozDouble3(kNaN, 0, 0));
    limits.SetMax(ZozDouble3(kNaN, 0, 0));
    ExpectTriple(limits.Apply(ZozDouble3(5, 0, 0)), 5, 0, 0);
}

TEST(ZozLimits, Assignment)
{
    ZozLimits a;
    a.SetMinActive(true, true, true);
    a.SetMin(ZozDouble3(1, 2, 3));
    ZozLimits b;
    b = a;
    EXPECT_TRUE(b.GetMinZActive());
    ExpectTriple(b.GetMin(), 1, 2, 3);
    // Going through a reference makes this an assignment of b to itself, which has to keep the
    // bounds.
    ZozLimits& self = b;
    b = self;
    ExpectTriple(b.GetMin(), 1, 2, 3);
}
