/*
 * Checks ZozQuaternion against hand-worked values, against rotation matrices and against its own
 * inverse operations. Components come in the order x, y, z, w, and angles are in degrees. MatrixOf
 * turns a quaternion into a matrix, so that products can be compared in both forms. Random inputs
 * widen the product, opposite Slerp and spherical checks beyond the fixed cases. A tolerance of 0
 * marks results that must come out the same, the others allow for rounding.
 */
#include "zudavi/base/zozquaternion.h"

#include <cmath>
#include <gtest/gtest.h>

#include "tests/base/zozmath_testutil.h"
#include "zudavi/base/zozamatrix.h"

using namespace zudavi;
using zudavi_test::MatNear;
using zudavi_test::QuatNear;
using zudavi_test::Vec4Near;

namespace {
// Sine and cosine of 45 degrees, the half angle of a quarter turn: (0, 0, kS45, kS45) turns by 90
// degrees about z.
const double kS45 = std::sqrt(0.5);

ZozAMatrix MatrixOf(const ZozQuaternion& q)
{
    ZozAMatrix m;
    m.SetQOnly(q);
    return m;
}
} // namespace

TEST(ZozQuaternion, HamiltonProductMatchesMatrixOrder)
{
    const ZozQuaternion qx(kS45, 0, 0, kS45), qz(0, 0, kS45, kS45);
    const ZozQuaternion product = qx * qz;
    // Written out, 0.5 * (i + 1) * (k + 1) = 0.5 * (ik + i + k + 1), and ik = -j gives y its minus
    // sign. The other order would give +j, so this pins the order of the factors.
    EXPECT_TRUE(QuatNear(product, ZozQuaternion(0.5, -0.5, 0.5, 0.5), 1e-15));
    EXPECT_TRUE(QuatNear(qx.Product(qz), product, 0));
    EXPECT_TRUE(MatNear(MatrixOf(product), MatrixOf(qx) * MatrixOf(qz), 1e-15));

    zudavi_test::Random random;
    for (int n = 0; n < 20; ++n) {
        ZozQuaternion a(random.Vector(-1, 1), random.Uniform(-180, 180));
        ZozQuaternion b(random.Vector(-1, 1), random.Uniform(-180, 180));
        EXPECT_TRUE(MatNear(MatrixOf(a * b), MatrixOf(a) * MatrixOf(b), 1e-12));
        ZozQuaternion c = a;
        c *= b;
        EXPECT_TRUE(QuatNear(c, a * b, 0));
        EXPECT_TRUE(QuatNear((a * b) / b, a, 1e-12));
    }
}

TEST(ZozQuaternion, AxisAngleNormalisesTheResult)
{
    struct Case
    {
        ZozVector4 axis;
        double degrees;
        ZozQuaternion expected;
    };
    // For the axis of length 2 the raw value is z = 2 * 0.7071 and w = 0.7071, length 1.5811;
    // dividing gives 0.8944 and 0.4472. With the zero axis, w is the cosine of 90 degrees, in
    // floating point about 6e-17, and normalising must give zero, not scale it up to 1.
    const Case kCases[] = {
        {{0, 0, 2}, 90, {0, 0, 0.8944271909999159, 0.4472135954999579}}, // non-unit axis changes the angle
        {{0, 0, 1}, 90, {0, 0, kS45, kS45}},
        {{0, 0, 0}, 180, {0, 0, 0, 0}}, // zero length: all zeros
        {{1, 0, 0}, 0, {0, 0, 0, 1}},
    };
    for (const Case& c : kCases) {
        EXPECT_TRUE(QuatNear(ZozQuaternion(c.axis, c.degrees), c.expected, 1e-9)) << c.degrees;
        ZozQuaternion q;
        q.SetAxisAngle(c.axis, c.degrees);
        EXPECT_TRUE(QuatNear(q, c.expected, 1e-9));
    }
}

TEST(ZozQuaternion, InverseCases)
{
    struct Case
    {
        ZozQuaternion in, out;
    };
    // The inverse is the conjugate over the sum of squares: (1, 2, 3, 4) has 30, and w = 2 gives 2
    // / 4 = 0.5. The norm in the small case is that sum too, 1e-18 for 1e-9.
    const Case kCases[] = {
        {{0, 0, 0, 2}, {0, 0, 0, 0.5}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{1e-9, 0, 0, 0}, {0, 0, 0, 0}},       // norm below 2^-52
        {{0, 0.6, 0, 0.8}, {0, -0.6, 0, 0.8}}, // unit: the conjugate
        {{1, 2, 3, 4}, {-1.0 / 30, -2.0 / 30, -3.0 / 30, 4.0 / 30}},
    };
    for (const Case& c : kCases) {
        ZozQuaternion q = c.in;
        q.Inverse();
        EXPECT_TRUE(QuatNear(q, c.out, 1e-15));
    }
}

TEST(ZozQuaternion, ScalarAndComponentOperators)
{
    const ZozQuaternion q(1, 2, 3, 4);
    EXPECT_TRUE(QuatNear(q + 1.0, ZozQuaternion(1, 2, 3, 5), 0)); // only w changes
    EXPECT_TRUE(QuatNear(q - 1.0, ZozQuaternion(1, 2, 3, 3), 0));
    EXPECT_TRUE(QuatNear(q * 2.0, ZozQuaternion(2, 4, 6, 8), 0));
    EXPECT_TRUE(QuatNear(q / 2.0, ZozQuaternion(0.5, 1, 1.5, 2), 0));
    EXPECT_TRUE(QuatNear(-q, ZozQuaternion(-1, -2, -3, -4), 0));
    EXPECT_TRUE(QuatNear(q + q, q * 2.0, 0));
    EXPECT_TRUE(QuatNear(q - q, ZozQuaternion(0, 0, 0, 0), 0));
    EXPECT_EQ(q.DotProduct(q), 30.0);
    EXPECT_EQ(ZozQuaternion(0, 3, 0, 4).Length(), 5.0);

    ZozQuaternion c = q;
    c.Conjugate();
    EXPECT_TRUE(QuatNear(c, ZozQuaternion(-1, -2, -3, 4), 0));
    c.SetAt(3, 7);
    EXPECT_EQ(c.GetAt(3), 7.0);
    EXPECT_EQ(c[0], -1.0);

    ZozQuaternion small(1e-17, 0, 0, 0);
    small.Normalize();
    EXPECT_TRUE(QuatNear(small, ZozQuaternion(0, 0, 0, 0), 0));
}

TEST(ZozQuaternion, Comparison)
{
    EXPECT_TRUE(ZozQuaternion(0, 0, 0, 1) == ZozQuaternion(1e-6, 0, 0, 1));
    EXPECT_TRUE(ZozQuaternion(0, 0, 0, 1) != ZozQuaternion(0, 0, 0, 1.0000011));
    // 0.0 == -0.0 holds in C++, yet with tolerance 0 Compare tells the two apart.
    EXPECT_NE(ZozQuaternion(0, 0, 0, 1).Compare(ZozQuaternion(-0.0, 0, 0, 1), 0.0), 0);
    EXPECT_EQ(ZozQuaternion(0, 0, 0, 1).Compare(ZozQuaternion(0.1, 0, 0, 1), 0.2), 0);
}

TEST(ZozQuaternion, SlerpCases)
{
    const ZozQuaternion identity(0, 0, 0, 1);
    const ZozQuaternion a(0, 0, 0.6, 0.8);
    struct Case
    {
        ZozQuaternion from, to;
        double t;
        ZozQuaternion expected;
    };
    // In the last case the dot product is -0.7071, so the end is negated; it is then 45 degrees
    // from the identity, and halfway gives the sine and cosine of 22.5 degrees.
    const Case kCases[] = {
        {identity, {0, 0, 0, -1}, 0.0, {0, 0, 0, -1}}, // identity to its opposite: the end at any t
        {identity, {0, 0, 0, -1}, 0.7, {0, 0, 0, -1}},
        {identity, {0, 0, 1, 0}, 0.5, {0, 0, kS45, kS45}},
        {a, -a, 0.5, {0, 0, -0.8, 0.6}},                     // perpendicular turn; w is a's z
        {a, -a, 0.0, a},                                     // opposite ends start at a
        {identity, {0, 0, 1e-8, 1}, 0.5, {0, 0, 0.5e-8, 1}}, // nearly equal: linear
        {identity, {0, 0, -kS45, -kS45}, 0.5, {0, 0, 0.3826834323650898, 0.9238795325112867}}, // shortest path
    };
    for (const Case& c : kCases)
        EXPECT_TRUE(QuatNear(c.from.Slerp(c.to, c.t), c.expected, 1e-12)) << "t " << c.t;
}

// The opposite branch used to set w from a's z unblended, giving a non-unit
// result away from t = 0.5.
TEST(ZozQuaternion, SlerpBetweenOppositesStaysUnit)
{
    zudavi_test::Random random;
    for (int n = 0; n < 10; ++n) {
        ZozQuaternion a(random.Vector(-1, 1), random.Uniform(-170, 170));
        // 0.125 is exact in binary, so the loop reaches t = 1.0 itself.
        for (double t = 0.0; t <= 1.0; t += 0.125) {
            ZozQuaternion q = a.Slerp(-a, t);
            EXPECT_NEAR(q.Length(), 1.0, 1e-12) << "t " << t;
        }
        EXPECT_TRUE(QuatNear(a.Slerp(-a, 0.0), a, 1e-15));
    }
}

TEST(ZozQuaternion, SlerpFollowsTheArc)
{
    const ZozQuaternion from(ZozVector4(0, 1, 0), 10), to(ZozVector4(0, 1, 0), 70);
    for (double t : {0.0, 0.25, 0.5, 1.0})
        EXPECT_TRUE(QuatNear(from.Slerp(to, t), ZozQuaternion(ZozVector4(0, 1, 0), 10 + 60 * t), 1e-12));
}

TEST(ZozQuaternion, PositionToPosition)
{
    ZozQuaternion q;
    q.GetQuaternionFromPositionToPosition(ZozVector4(2, 0, 0, 5), ZozVector4(0, 3, 0, 5));
    // z is the cross product, 2 * 3 = 6, and w the dot product 0 plus the product of the lengths,
    // 6. Had the fourth components counted, the dot product would be 25.
    EXPECT_TRUE(QuatNear(q, ZozQuaternion(0, 0, 6, 6), 0)); // not normalised
}

TEST(ZozQuaternion, SphericalRoundTrip)
{
    ZozQuaternion q;
    q.ComposeSphericalXYZ(ZozVector4(30, 20, -15));
    EXPECT_NEAR(q.Length(), 1.0, 1e-15);
    EXPECT_TRUE(Vec4Near(q.DecomposeSphericalXYZ(), ZozVector4(30, 20, -15, 0), 1e-9));

    // Twist about X, then the swing: the product swing * twist.
    ZozQuaternion twist(ZozVector4(1, 0, 0), 30);
    // Dividing by 360 both halves the angle and turns degrees into radians. The three terms do not
    // form a unit quaternion, hence Normalize().
    ZozQuaternion swing(0, std::sin(20 * M_PI / 360), std::sin(-15 * M_PI / 360),
                        std::cos(20 * M_PI / 360) * std::cos(-15 * M_PI / 360));
    swing.Normalize();
    EXPECT_TRUE(QuatNear(q, swing * twist, 1e-12));

    zudavi_test::Random random;
    for (int n = 0; n < 50; ++n) {
        ZozVector4 angles = random.Vector(-80, 80);
        ZozQuaternion r;
        r.ComposeSphericalXYZ(angles);
        EXPECT_TRUE(zudavi_test::XYZNear(r.DecomposeSphericalXYZ(), angles, 1e-7));
    }
}
