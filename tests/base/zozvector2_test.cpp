/*
 * Checks ZozVector2 arithmetic, length and normalization, its exact comparison, and the zero test
 * and repair of non-finite values. The inputs, such as the 3-4-5 triangle, are chosen so that
 * results can be compared without a tolerance.
 */
#include "zudavi/base/zozvector2.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zudavi;

TEST(ZozVector2, ArithmeticAndGeometry)
{
    const ZozVector2 a(3, 4), b(1, 2);
    EXPECT_EQ(a + b, ZozVector2(4, 6));
    EXPECT_EQ(a - 1.0, ZozVector2(2, 3));
    EXPECT_EQ(a * b, ZozVector2(3, 8));
    EXPECT_EQ(a / 2.0, ZozVector2(1.5, 2));
    EXPECT_EQ(-a, ZozVector2(-3, -4));
    ZozVector2 c = a;
    (c *= 2.0) -= b;
    EXPECT_EQ(c, ZozVector2(5, 6));
    EXPECT_EQ(a.DotProduct(b), 11.0);
    EXPECT_EQ(a.Length(), 5.0);
    EXPECT_EQ(a.SquareLength(), 25.0);
    EXPECT_EQ(a.Distance(ZozVector2(0, 0)), 5.0);
    ZozVector2 n = a;
    n.Normalize();
    EXPECT_EQ(n, ZozVector2(0.6, 0.8));
}

TEST(ZozVector2, ComparesExactly)
{
    // 0.1 + 0.2 is slightly above 0.3 in binary floating point, and no tolerance hides the
    // difference.
    EXPECT_FALSE(ZozVector2(0.1 + 0.2, 0) == ZozVector2(0.3, 0));
    EXPECT_TRUE(ZozVector2(0.1 + 0.2, 0) != ZozVector2(0.3, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ZozVector2(nan, 0) == ZozVector2(nan, 0));
    EXPECT_TRUE(ZozVector2(0, 0) == ZozVector2(-0.0, 0));
}

TEST(ZozVector2, IsZeroAndFix)
{
    EXPECT_TRUE(ZozVector2(0, 1).IsZero(1));
    // The argument is the number of leading components looked at, so the 1 in y counts from 2 on.
    EXPECT_FALSE(ZozVector2(0, 1).IsZero(2));
    EXPECT_FALSE(ZozVector2(-0.0, 0).IsZero(1));
    ZozVector2 v(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN());
    v.FixIncorrectValue();
    EXPECT_EQ(v, ZozVector2(0, 0));
}
