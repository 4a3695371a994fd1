/*
 * Checks that colour components are held to 0..1 by constructors, assignments and Set, that NaN
 * gets through the clamp but fails IsValid, and that colour equality allows a small difference.
 * Components are compared exactly, whole colours with the class's own tolerant operators.
 */
#include "zudavi/objects/zozcolor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zudavi;

namespace {

void ExpectComponents(const ZozColor& color, double r, double g, double b, double a)
{
    EXPECT_EQ(color.mRed, r);
    EXPECT_EQ(color.mGreen, g);
    EXPECT_EQ(color.mBlue, b);
    EXPECT_EQ(color.mAlpha, a);
}

} // namespace

TEST(ZozColor, EveryWayInClamps)
{
    ExpectComponents(ZozColor(), 1, 1, 1, 1);
    ExpectComponents(ZozColor(1.5, -0.2, 0.5, 2.0), 1, 0, 0.5, 1);
    ExpectComponents(ZozColor(ZozDouble3(-1, 2, 0.25), 7), 0, 1, 0.25, 1);
    ExpectComponents(ZozColor(ZozDouble4(0.1, 0.2, 0.3, -4)), 0.1, 0.2, 0.3, 0);

    ZozColor color(0, 0, 0, 0.5);
    // Three components leave alpha alone, so the 0.5 given at construction must survive.
    color = ZozDouble3(0.2, 0.3, 0.4);
    ExpectComponents(color, 0.2, 0.3, 0.4, 0.5);
    color = ZozDouble4(2, 2, -2, 0.75);
    ExpectComponents(color, 1, 1, 0, 0.75);
    color.Set(-1, 0.5, 3, 0.5);
    ExpectComponents(color, 0, 0.5, 1, 0.5);

    // Components written directly are clamped again by copy and assignment.
    ZozColor raw;
    raw[0] = 4;
    raw[3] = -4;
    EXPECT_FALSE(raw.IsValid());
    ExpectComponents(ZozColor(raw), 1, 1, 1, 0);
    ZozColor assigned;
    assigned = raw;
    ExpectComponents(assigned, 1, 1, 1, 0);
}

TEST(ZozColor, NaNPassesAndIsInvalid)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ZozColor color(nan, 0.5, 0.5, 1);
    EXPECT_TRUE(std::isnan(color[0]));
    EXPECT_FALSE(color.IsValid());
    // A NaN component makes a colour unequal even to itself, so a same-object shortcut in the
    // comparison would fail here.
    EXPECT_NE(color, color);
    EXPECT_TRUE(ZozColor(0, 1, 0.5, 1).IsValid());
}

TEST(ZozColor, EqualityTolerance)
{
    const ZozColor base(0.1, 0.1, 0.1, 1);
    // Red is off by 0.0000005 and still equal, while 0.00001 on the next line is not: the
    // tolerance lies between.
    EXPECT_EQ(base, ZozColor(0.1000005, 0.1, 0.1, 1));
    EXPECT_NE(base, ZozColor(0.10001, 0.1, 0.1, 1));
    EXPECT_NE(base, ZozColor(0.1, 0.1, 0.1, 0.9));
    const ZozColor& constant = base;
    EXPECT_EQ(constant[0], 0.1);
    EXPECT_EQ(constant[3], 1.0);
}
