/*
 * Checks the four-component ZozVector4 and the fixed-size arrays it can be built from. Arithmetic
 * operators act on x, y, z and w alike, while geometry, comparison and the repair of non-finite
 * values work on x, y and z. Many cases therefore put a conspicuous number in w to show whether it
 * is kept, ignored or replaced. The last tests cover Euler angles taken from a quaternion and from
 * the rotation between two directions.
 */
#include "zudavi/base/zozvector4.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "tests/base/zozmath_testutil.h"
#include "zudavi/base/zozquaternion.h"

using namespace zudavi;
using zudavi_test::Vec4Near;
using zudavi_test::XYZNear;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(ZozVectorTemplate, DefaultsToZeroAndViewsFirstThree)
{
    ZozDouble3 zero;
    EXPECT_EQ(zero[0], 0.0);
    EXPECT_EQ(zero[2], 0.0);

    ZozDouble4 four(1, 2, 3, 4);
    // The reference shares storage with the four-component array, so the write through view is
    // visible in four.
    ZozDouble3& view = four;
    view[2] = 9;
    EXPECT_EQ(four[2], 9.0);
    EXPECT_EQ(static_cast<const ZozDouble3&>(four)[0], 1.0);
}

TEST(ZozVector4, ConstructionAndAssignment)
{
    EXPECT_TRUE(Vec4Near(ZozVector4(), ZozVector4(0, 0, 0, 0), 0));
    // Three components are completed with w = 1, while the default vector has w = 0; an array of
    // four values supplies its own w.
    EXPECT_TRUE(Vec4Near(ZozVector4(ZozDouble3(1, 2, 3)), ZozVector4(1, 2, 3, 1), 0));
    const double values[4] = {5, 6, 7, 8};
    EXPECT_TRUE(Vec4Near(ZozVector4(values), ZozVector4(5, 6, 7, 8), 0));

    ZozVector4 v(9, 9, 9, 9);
    v = ZozDouble3(1, 2, 3);
    EXPECT_TRUE(Vec4Near(v, ZozVector4(1, 2, 3, 1), 0));
    v = values;
    EXPECT_TRUE(Vec4Near(v, ZozVector4(5, 6, 7, 8), 0));
    EXPECT_TRUE(Vec4Near(ZozZeroVector4, ZozVector4(0, 0, 0, 0), 0));
}

TEST(ZozVector4, ArithmeticActsOnAllFour)
{
    const ZozVector4 a(1, 2, 3, 4), b(2, 4, 8, 16);
    EXPECT_TRUE(Vec4Near(a + 1.0, ZozVector4(2, 3, 4, 5), 0));
    EXPECT_TRUE(Vec4Near(a - 1.0, ZozVector4(0, 1, 2, 3), 0));
    EXPECT_TRUE(Vec4Near(a * 2.0, ZozVector4(2, 4, 6, 8), 0));
    EXPECT_TRUE(Vec4Near(b / 2.0, ZozVector4(1, 2, 4, 8), 0));
    EXPECT_TRUE(Vec4Near(a + b, ZozVector4(3, 6, 11, 20), 0));
    EXPECT_TRUE(Vec4Near(b - a, ZozVector4(1, 2, 5, 12), 0));
    EXPECT_TRUE(Vec4Near(a * b, ZozVector4(2, 8, 24, 64), 0));
    EXPECT_TRUE(Vec4Near(b / a, ZozVector4(2, 2, 8.0 / 3.0, 4), 0));
    EXPECT_TRUE(Vec4Near(-a, ZozVector4(-1, -2, -3, -4), 0));

    // Compound operators return the vector itself, so they chain: (1, 2, 3, 4) + (2, 4, 8, 16) - 1
    // gives (2, 5, 10, 19).
    ZozVector4 c = a;
    (c += b) -= 1.0;
    EXPECT_TRUE(Vec4Near(c, ZozVector4(2, 5, 10, 19), 0));
    (c *= 2.0) /= ZozVector4(2, 5, 10, 19);
    EXPECT_TRUE(Vec4Near(c, ZozVector4(2, 2, 2, 2), 0));
}

TEST(ZozVector4, GeometryIgnoresW)
{
    // The result's w is 1, whatever the operands hold there (5 and 7).
    EXPECT_TRUE(Vec4Near(ZozVector4(1, 0, 0, 5).CrossProduct(ZozVector4(0, 1, 0, 7)), ZozVector4(0, 0, 1, 1), 0));
    EXPECT_EQ(ZozVector4(1, 2, 3, 9).DotProduct(ZozVector4(1, 1, 1, 9)), 6.0);
    EXPECT_EQ(ZozVector4(3, 0, 4, 100).Length(), 5.0);
    EXPECT_EQ(ZozVector4(3, 0, 4, 100).SquareLength(), 25.0);
    // The difference in x, y, z is (3, 0, 4), hence 5; the w values 50 and -50 would change that
    // if they counted.
    EXPECT_EQ(ZozVector4(4, 1, 4, 50).Distance(ZozVector4(1, 1, 0, -50)), 5.0);

    struct Case
    {
        ZozVector4 in, out;
    };
    // In the last row the squared length is 1e-300, still above zero in a double, so the division
    // takes place and yields exactly one unit on X.
    const Case kNormalize[] = {
        {{0, 0, 0, 4}, {0, 0, 0, 4}},      // zero length: cleared, w kept
        {{3, 0, 4, 2}, {0.6, 0, 0.8, 2}},  // w untouched
        {{1e-150, 0, 0, 1}, {1, 0, 0, 1}}, // tiny but non-zero: still divided
    };
    for (const Case& c : kNormalize) {
        ZozVector4 v = c.in;
        v.Normalize();
        EXPECT_TRUE(Vec4Near(v, c.out, 1e-15));
    }
    // A NaN length is not treated as zero length, so the NaN stays visible instead of being
    // cleared.
    ZozVector4 nan(kNaN, 0, 0, 0);
    nan.Normalize();
    EXPECT_TRUE(std::isnan(nan[0]));
}

TEST(ZozVector4, ComparisonWithinMillionthOnXYZ)
{
    struct Case
    {
        ZozVector4 a, b;
        bool equal;
    };
    // A difference counts only if it is greater than the threshold: 1.1e-6 is, while a comparison
    // with NaN is false and so reports equality. Unequal results thus need a real, measurable
    // difference.
    const Case kCases[] = {
        {{1, 2, 3, 0}, {1.000001, 2, 3, 99}, true}, // within 1e-6, w ignored
        {{1, 2, 3, 0}, {1.0000011, 2, 3, 0}, false},
        {{kNaN, 0, 0, 0}, {5, 0, 0, 0}, true}, // NaN difference is not greater
        {{0, 0, 0, 0}, {-0.0, 0, 0, 0}, true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a[0] << " vs " << c.b[0];
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    // Threshold 0 is a bytewise comparison of x, y, z.
    EXPECT_NE(ZozVector4(0, 0, 0, 1).Compare(ZozVector4(-0.0, 0, 0, 1), 0.0), 0);
    // The differing w values, 1 and 7, stay outside the bytewise comparison too.
    EXPECT_EQ(ZozVector4(1, 2, 3, 1).Compare(ZozVector4(1, 2, 3, 7), 0.0), 0);
    // The threshold itself still counts as equal: a difference of 0.5 passes at 0.5 and fails at
    // 0.4.
    EXPECT_EQ(ZozVector4(1, 2, 3).Compare(ZozVector4(1.5, 2, 3), 0.5), 0);
    EXPECT_NE(ZozVector4(1, 2, 3).Compare(ZozVector4(1.5, 2, 3), 0.4), 0);
}

TEST(ZozVector4, IsZeroIsBitwiseAndFixReplacesNonFinite)
{
    EXPECT_FALSE(ZozVector4(-0.0, 0, 0, 1).IsZero(3));
    EXPECT_TRUE(ZozVector4(0, 0, 0, 1).IsZero(3));
    EXPECT_FALSE(ZozVector4(0, 0, 0, 1).IsZero(4));
    // Just the first component is inspected here, so the fives behind it do not matter.
    EXPECT_TRUE(ZozVector4(0, 5, 5, 5).IsZero(1));

    // Infinity and NaN become 0 in x, y and z; w keeps its NaN.
    ZozVector4 v(kInf, kNaN, 5, kNaN);
    v.FixIncorrectValue();
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 5.0);
    EXPECT_TRUE(std::isnan(v[3]));
    // The largest finite doubles are legal values and must survive the repair.
    ZozVector4 big(-kInf, 1.7976931348623157e308, -1.7976931348623157e308, kInf);
    big.FixIncorrectValue();
    EXPECT_TRUE(XYZNear(big, ZozVector4(0, 1.7976931348623157e308, -1.7976931348623157e308), 0));
    EXPECT_EQ(big[3], kInf);
}

TEST(ZozVector4, SetXYZReadsEulerAnglesOfQuaternion)
{
    ZozVector4 v(9, 9, 9, 9);
    // The quaternion is built from an axis and an angle in degrees; reading it back overwrites w
    // with 0.
    v.SetXYZ(ZozQuaternion(ZozVector4(0, 0, 1), 90));
    EXPECT_TRUE(Vec4Near(v, ZozVector4(0, 0, 90, 0), 1e-12));
    v.SetXYZ(ZozQuaternion(ZozVector4(1, 0, 0), -30));
    EXPECT_TRUE(Vec4Near(v, ZozVector4(-30, 0, 0, 0), 1e-12));
}

TEST(ZozVector4, AxisAlignmentInEulerAngle)
{
    struct Case
    {
        ZozVector4 ab, a, b, expected;
    };
    // In the fourth row the directions are taken from the point ab: (2, 0, 0) and (0, 0, 3), and
    // -90 degrees about Y carries X onto Z. In the last row the vectors differ by 1e-4 in length
    // yet need no rotation.
    const Case kCases[] = {
        {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {180, 0, 0}}, // opposite
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}},    // equal
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 90}},
        {{1, 1, 1}, {3, 1, 1}, {1, 1, 4}, {0, -90, 0}},    // X onto Z, around a shifted origin
        {{0, 0, 0}, {5, 0, 0}, {5.0001, 0, 0}, {0, 0, 0}}, // lengths do not matter
    };
    for (const Case& c : kCases) {
        ZozVector4 angles(7, 7, 7, 42);
        EXPECT_TRUE(ZozVector4::AxisAlignmentInEulerAngle(c.ab, c.a, c.b, angles));
        EXPECT_TRUE(XYZNear(angles, c.expected, 1e-9));
        EXPECT_EQ(angles[3], 42.0); // w left as it was
    }
}
