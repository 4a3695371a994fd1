/*
 * Checks how ZozAMatrix composes, splits, inverts and compares 4x4 transforms of doubles. Most
 * tests build a matrix from translation, rotation in degrees and scaling, then compare it with
 * hand-written rows or a product of the test helpers; a tolerance of 0 asks for equal values.
 * Elements are stored row by row with the translation in row 3, and in a product the right operand
 * acts on a point first. Each test makes its own matrices, so the order of the tests doesn't
 * matter.
 */
#include "zudavi/base/zozamatrix.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "tests/base/zozmath_testutil.h"
#include "zudavi/base/zozconstants.h"

using namespace zudavi;
using zudavi_test::MatNear;
using zudavi_test::QuatNear;
using zudavi_test::Rotation;
using zudavi_test::Rows;
using zudavi_test::Scaling;
using zudavi_test::Translation;
using zudavi_test::Vec4Near;
using zudavi_test::XYZNear;

TEST(ZozAMatrix, IdentityAndAccess)
{
    const ZozAMatrix m;
    EXPECT_TRUE(MatNear(m, ZozIdentityMatrix, 0));
    EXPECT_TRUE(m.IsIdentity(0));
    ZozAMatrix r = Rows({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
    EXPECT_EQ(r.Get(1, 2), 7.0);
    // The flat pointer is row-major: index 4 * 2 + 3 = 11 is row 2, column 3. Later tests write
    // single elements through its non-const form.
    EXPECT_EQ(static_cast<const double*>(r)[4 * 2 + 3], 12.0);
    EXPECT_TRUE(Vec4Near(r.GetRow(3), ZozVector4(13, 14, 15, 16), 0));
    EXPECT_TRUE(Vec4Near(r.GetColumn(1), ZozVector4(2, 6, 10, 14), 0));
    EXPECT_TRUE(MatNear(r.Transpose(), Rows({1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}), 0));
    r.SetIdentity();
    EXPECT_TRUE(r.IsIdentity(0));
}

TEST(ZozAMatrix, TRSAndPointTransform)
{
    ZozAMatrix m;
    m.SetTRS(ZozVector4(1, 2, 3), ZozVector4(0, 0, 90), ZozVector4(2, 2, 2));
    EXPECT_TRUE(MatNear(m, Rows({0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}), 1e-15));
    // The point is scaled to (2, 0, 0), turned about Z to (0, 2, 0) and moved to (1, 4, 3). The
    // fourth component, 7, passes through and doesn't weight the translation.
    EXPECT_TRUE(Vec4Near(m.MultT(ZozVector4(1, 0, 0, 7)), ZozVector4(1, 4, 3, 7), 1e-15));
    EXPECT_TRUE(MatNear(ZozAMatrix(ZozVector4(1, 2, 3), ZozVector4(0, 0, 90), ZozVector4(2, 2, 2)), m, 0));
    // T * R * S: scaling first, then rotation, then translation.
    EXPECT_TRUE(MatNear(Translation(1, 2, 3) * Rotation(0, 0, 90) * Scaling(2, 2, 2), m, 1e-15));
    // The quaternion constructor builds the same matrix.
    EXPECT_TRUE(MatNear(ZozAMatrix(ZozVector4(1, 2, 3), ZozQuaternion(ZozVector4(0, 0, 1), 90), ZozVector4(2, 2, 2)), m,
                        1e-15));
}

TEST(ZozAMatrix, EulerXYZRotatesAboutXFirst)
{
    const ZozAMatrix xyz = Rotation(30, 40, 50);
    EXPECT_TRUE(MatNear(xyz, Rotation(0, 0, 50) * Rotation(0, 40, 0) * Rotation(30, 0, 0), 1e-15));
    ZozAMatrix ordered;
    ordered.SetR(ZozVector4(30, 40, 50), ZozEuler::eOrderXYZ);
    EXPECT_TRUE(MatNear(ordered, xyz, 0));
}

TEST(ZozAMatrix, ProductAppliesRightOperandFirst)
{
    const ZozAMatrix a = Translation(1, 0, 0), b = Rotation(0, 0, 90);
    // a * b turns the point to (0, 1, 0) and then moves it to (1, 1, 0); b * a moves it to (2, 0,
    // 0) first, so the turn gives (0, 2, 0).
    EXPECT_TRUE(XYZNear((a * b).MultT(ZozVector4(1, 0, 0)), ZozVector4(1, 1, 0), 1e-15));
    EXPECT_TRUE(XYZNear((b * a).MultT(ZozVector4(1, 0, 0)), ZozVector4(0, 2, 0), 1e-15));

    // operator* writes column 3 as (0, 0, 0, 1); *= leaves it alone.
    ZozAMatrix c = Rows({1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 8});
    EXPECT_TRUE(Vec4Near((c * ZozAMatrix()).GetColumn(3), ZozVector4(0, 0, 0, 1), 0));
    c *= Rotation(10, 0, 0);
    EXPECT_TRUE(Vec4Near(c.GetColumn(3), ZozVector4(5, 6, 7, 8), 0));
}

TEST(ZozAMatrix, RotationExtraction)
{
    struct Case
    {
        ZozVector4 in, out;
    };
    // At Y = 90 or -90 the X and Z turns share an axis, so only their combination can be
    // recovered; it is all put in X and Z becomes 0. The first row gives 30 - 40 = -10, the last 0
    // + 25 = 25. The other rows must return their input.
    const Case kCases[] = {
        {{30, 90, 40}, {-10, 90, 0}}, // gimbal: X carries x - z
        {{30, 60, 40}, {30, 60, 40}},
        {{-170, -45, 120}, {-170, -45, 120}},
        {{0, -90, 25}, {25, -90, 0}}, // gimbal at -90: X carries x + z
    };
    for (const Case& c : kCases) {
        // The unequal scaling must be taken out before the angles are read. GetROnly below gets a
        // matrix without scaling and must find the same angles.
        ZozAMatrix m(ZozVector4(4, 5, 6), c.in, ZozVector4(2, 3, 0.5));
        EXPECT_TRUE(Vec4Near(m.GetR(), c.out, 1e-9)) << c.in[0] << " " << c.in[1] << " " << c.in[2];
        EXPECT_TRUE(Vec4Near(Rotation(c.in[0], c.in[1], c.in[2]).GetROnly(), c.out, 1e-9));
    }
}

TEST(ZozAMatrix, MirroredMatrixHasNegativeScaling)
{
    const ZozAMatrix mirror = Translation(1, 2, 3) * Scaling(-1, 1, 1);
    EXPECT_FALSE(mirror.IsRightHand());
    // All three scales come back negated although only X was flipped. Dividing diag(-1, 1, 1) by
    // -1 leaves diag(1, -1, -1), the half turn about X that the next check expects.
    EXPECT_TRUE(Vec4Near(mirror.GetS(), ZozVector4(-1, -1, -1, 0), 0));
    EXPECT_TRUE(MatNear(Rotation(mirror.GetR()[0], mirror.GetR()[1], mirror.GetR()[2]), Rotation(180, 0, 0), 1e-12));
    ZozAMatrix rebuilt = mirror;
    // Setting the translation it already has still rebuilds the matrix, so the negative scales and
    // the half turn must multiply back to the same mirror.
    rebuilt.SetT(ZozVector4(1, 2, 3));
    EXPECT_TRUE(MatNear(rebuilt, mirror, 1e-12));
    EXPECT_TRUE(Vec4Near(ZozAMatrix(ZozVector4(), ZozVector4(10, 20, 30), ZozVector4(2, 3, 4)).GetS(),
                         ZozVector4(2, 3, 4, 0), 1e-12));
}

TEST(ZozAMatrix, RebuildSettersKeepTheOtherParts)
{
    const ZozVector4 t(1, -2, 3), r(10, -20, 30), s(2, 0.5, 3);
    ZozAMatrix m(t, r, s);
    // Each setter replaces one part and keeps the other two, so the expected matrices carry over
    // what earlier calls in this test have set.
    m.SetR(ZozVector4(-40, 15, 5));
    EXPECT_TRUE(MatNear(m, ZozAMatrix(t, ZozVector4(-40, 15, 5), s), 1e-12));
    m.SetS(ZozVector4(1, 1, 4));
    EXPECT_TRUE(MatNear(m, ZozAMatrix(t, ZozVector4(-40, 15, 5), ZozVector4(1, 1, 4)), 1e-12));
    m.SetT(ZozVector4(7, 8, 9));
    EXPECT_TRUE(XYZNear(m.GetT(), ZozVector4(7, 8, 9), 0));

    const ZozQuaternion q(ZozVector4(1, 1, 0), 60);
    ZozAMatrix withQ(t, r, s);
    withQ.SetQ(q);
    EXPECT_TRUE(MatNear(withQ, ZozAMatrix(t, q, s), 1e-12));
    ZozAMatrix tqs;
    tqs.SetTQS(t, q, s);
    EXPECT_TRUE(MatNear(tqs, ZozAMatrix(t, q, s), 1e-12));

    // Rebuilding drops shear and resets column 3.
    ZozAMatrix sheared = Rows({1, 0, 0, 0.5}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
    sheared.SetT(ZozVector4(0, 0, 0));
    EXPECT_TRUE(Vec4Near(sheared.GetColumn(3), ZozVector4(0, 0, 0, 1), 0));
    // The cross product is as long as the product of both lengths only if the rows are
    // perpendicular, which they weren't before the rebuild.
    EXPECT_NEAR(sheared.GetRow(0).CrossProduct(sheared.GetRow(1)).Length(),
                sheared.GetRow(0).Length() * sheared.GetRow(1).Length(), 1e-12); // rows orthogonal again

    ZozAMatrix partial(t, r, s);
    // The 9 in the fourth component must not reach the matrix.
    partial.SetTOnly(ZozVector4(0, 0, 0, 9));
    EXPECT_TRUE(MatNear(partial, ZozAMatrix(ZozVector4(), r, s), 0));
    // This overwrites the whole upper 3x3 block, scaling included, so the identity is left and not
    // a scaling by s.
    partial.SetROnly(ZozVector4(0, 0, 0));
    EXPECT_TRUE(partial.IsIdentity(1e-15)); // -sin(0) leaves a -0.0
    // Both calls multiply on the right, giving Scaling * Rotation: a point is rotated first and
    // scaled second, the reverse of the TRS constructor.
    partial.MultSM(s);
    partial.MultRM(r);
    EXPECT_TRUE(MatNear(partial, Scaling(s[0], s[1], s[2]) * Rotation(r[0], r[1], r[2]), 1e-15));
}

TEST(ZozAMatrix, MultHelpers)
{
    const ZozAMatrix m(ZozVector4(1, 2, 3), ZozVector4(0, 0, 30), ZozVector4(2, 2, 2));
    // The turns add up, 30 + 15 = 45 about Z; the matrix's translation and scaling must not
    // disturb the angles.
    EXPECT_TRUE(Vec4Near(m.MultR(ZozVector4(0, 0, 15)), ZozVector4(0, 0, 45, 0), 1e-12));
    EXPECT_TRUE(Vec4Near(Rotation(0, 0, 30).MultS(ZozVector4(2, 3, 4)), ZozVector4(2, 3, 4, 0), 1e-12));
    const ZozQuaternion q(ZozVector4(0, 1, 0), 20);
    EXPECT_TRUE(QuatNear(Rotation(0, 0, 30).MultQ(q), Rotation(0, 0, 30).GetUnnormalizedQ() * q, 0));
}

TEST(ZozAMatrix, ScalarProductsDropOrKeepTranslation)
{
    const ZozAMatrix m(ZozVector4(5, 5, 5), ZozVector4(0, 0, 0), ZozVector4(1, 1, 1));
    EXPECT_TRUE(MatNear(m * 2.0, Scaling(2, 2, 2), 0)); // translation dropped
    EXPECT_TRUE(MatNear(m / 2.0, Scaling(0.5, 0.5, 0.5), 0));
    // Unlike the binary operators above, the in-place ones leave row 3 alone, so both the
    // translation and the corner element 1 survive.
    ZozAMatrix inPlace = m;
    inPlace *= 2.0;
    EXPECT_TRUE(XYZNear(inPlace.GetT(), ZozVector4(5, 5, 5), 0));
    EXPECT_TRUE(MatNear(inPlace, Translation(5, 5, 5) * Scaling(2, 2, 2), 0));
    inPlace /= 4.0;
    EXPECT_EQ(inPlace.Get(1, 1), 0.5);
    // Negation reaches row 3 as well, the corner element included.
    const ZozAMatrix negated = -m;
    EXPECT_EQ(negated.Get(3, 3), -1.0);
    EXPECT_EQ(negated.Get(3, 0), -5.0);
}

TEST(ZozAMatrix, InverseRefusesNearSingular)
{
    struct Case
    {
        double scale;
        bool invertible;
    };
    // The determinant is the cube of the scale: 1e-18 for 1e-6, which is refused, and 1e-15 for
    // 1e-5, which is still inverted.
    const Case kCases[] = {{1e-6, false}, {1e-5, true}, {0.0, false}, {2.0, true}};
    for (const Case& c : kCases) {
        const ZozAMatrix m = Translation(1, 2, 3) * Scaling(c.scale, c.scale, c.scale);
        const ZozAMatrix inverse = m.Inverse();
        // A refused inverse is the exact identity. The translation in m keeps a real inverse from
        // being mistaken for it.
        EXPECT_EQ(inverse.IsIdentity(0), !c.invertible) << c.scale;
        if (c.invertible) {
            EXPECT_TRUE(MatNear(m * inverse, ZozIdentityMatrix, 1e-9)) << c.scale;
        }
    }
    ZozAMatrix nan;
    double* raw = nan;
    // Ordered comparisons with NaN are false, so a test for "too small" alone would let this
    // matrix through.
    raw[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(nan.Inverse().IsIdentity(0));
}

TEST(ZozAMatrix, RandomInverseRoundTrip)
{
    zudavi_test::Random random;
    for (int n = 0; n < 100; ++n) {
        // Scales from 0.1 up keep the determinant at 0.001 or more, far above the values that
        // Inverse refuses.
        const ZozAMatrix m(random.Vector(-100, 100), random.Vector(-180, 180), random.Vector(0.1, 10));
        EXPECT_TRUE(MatNear(m * m.Inverse(), ZozIdentityMatrix, 1e-9));
        EXPECT_TRUE(MatNear(m.Inverse() * m, ZozIdentityMatrix, 1e-9));
    }
}

TEST(ZozAMatrix, RandomTRSRoundTrip)
{
    zudavi_test::Random random;
    for (int n = 0; n < 100; ++n) {
        // Angles within 80 degrees of zero keep Y away from 90, where X and Z can't be told apart
        // and GetR would return another triple for the same rotation.
        const ZozVector4 t = random.Vector(-100, 100), r = random.Vector(-80, 80), s = random.Vector(0.1, 10);
        const ZozAMatrix m(t, r, s);
        EXPECT_TRUE(XYZNear(m.GetT(), t, 0));
        EXPECT_TRUE(XYZNear(m.GetR(), r, 1e-9));
        EXPECT_TRUE(XYZNear(m.GetS(), s, 1e-9));
        EXPECT_TRUE(zudavi_test::SameRotation(m.GetQ(), Rotation(r[0], r[1], r[2]).GetUnnormalizedQ(), 1e-9));
    }
}

TEST(ZozAMatrix, ComparisonAndCompare)
{
    ZozAMatrix a, b;
    double* raw = b;
    raw[1] = -0.0;
    EXPECT_NE(a.Compare(b, 0), 0); // bytewise: -0.0 differs
    EXPECT_TRUE(a == b);
    // Elements up to 1e-6 apart count as equal; 1.1e-6 is just outside, also for IsIdentity
    // without an argument.
    raw[1] = 1e-6;
    EXPECT_TRUE(a == b);
    raw[1] = 1.1e-6;
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(b.IsIdentity());
    EXPECT_TRUE(b.IsIdentity(1e-5));
}

TEST(ZozAMatrix, QuaternionConversions)
{
    ZozAMatrix m;
    // A zero quaternion has no length to divide by; it must give the identity, not NaN elements.
    m.SetQOnly(ZozQuaternion(0, 0, 0, 0));
    EXPECT_TRUE(m.IsIdentity(0));
    m.SetQOnly(ZozQuaternion(0, 0, 3, 3)); // normalised implicitly
    EXPECT_TRUE(MatNear(m, Rotation(0, 0, 90), 1e-15));

    struct Case
    {
        ZozAMatrix m;
        ZozQuaternion q;
    };
    // In a half turn the diagonal of the rotation block sums to -1, so w is 0 and the other
    // components can't be found by dividing by it. Each axis has a case, so each diagonal element
    // is the largest once.
    const Case kCases[] = {
        {ZozAMatrix(), {0, 0, 0, 1}},
        {Rows({1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}), {1, 0, 0, 0}}, // 180 about X
        {Rows({-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}), {0, 1, 0, 0}}, // 180 about Y
        {Rows({-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}), {0, 0, 1, 0}}, // 180 about Z
    };
    for (const Case& c : kCases)
        EXPECT_TRUE(QuatNear(c.m.GetUnnormalizedQ(), c.q, 1e-15));

    // GetQ removes the scaling first; GetUnnormalizedQ does not.
    const ZozQuaternion q(ZozVector4(1, -2, 0.5), 75);
    const ZozAMatrix scaled(ZozVector4(1, 2, 3), q, ZozVector4(2, 3, 4));
    EXPECT_TRUE(zudavi_test::SameRotation(scaled.GetQ(), q, 1e-12));
    EXPECT_NEAR(scaled.GetQ().Length(), 1.0, 1e-12);
    EXPECT_GT(std::fabs(scaled.GetUnnormalizedQ().Length() - 1.0), 0.1);

    // Slerp: pure rotation, translation and scaling dropped.
    const ZozAMatrix from(ZozVector4(5, 5, 5), ZozVector4(0, 0, 10), ZozVector4(2, 2, 2));
    const ZozAMatrix to(ZozVector4(9, 9, 9), ZozVector4(0, 0, 50), ZozVector4(3, 3, 3));
    // A quarter of the way from 10 to 50 degrees is 10 + 0.25 * 40 = 20.
    EXPECT_TRUE(MatNear(from.Slerp(to, 0.25), Rotation(0, 0, 20), 1e-12));
}

TEST(ZozAMatrix, OrderedRotationWithInvalidOrder)
{
    const ZozAMatrix m = Rotation(10, 20, 30);
    // Order values outside the enumeration, here 6 and -1, fall back to XYZ, for reading and for
    // setting alike.
    EXPECT_TRUE(Vec4Near(m.GetR(ZozEuler::EOrder(6)), m.GetR(ZozEuler::eOrderXYZ), 0));
    EXPECT_TRUE(Vec4Near(m.GetR(ZozEuler::EOrder(-1)), ZozVector4(10, 20, 30, 0), 1e-12));
    ZozAMatrix s;
    s.SetR(ZozVector4(10, 20, 30), ZozEuler::EOrder(-1));
    EXPECT_TRUE(MatNear(s, m, 0));
}

TEST(ZozAMatrix, DeterminantAndHandedness)
{
    // Rotation and translation don't change the determinant, so it is 2 * 3 * 4 = 24.
    EXPECT_NEAR(ZozAMatrix(ZozVector4(1, 1, 1), ZozVector4(10, 20, 30), ZozVector4(2, 3, 4)).Determinant(), 24, 1e-12);
    EXPECT_NEAR(Scaling(-1, 2, 1).Determinant(), -2, 0);
    // Two flipped axes cancel out: the determinant is 1.
    EXPECT_TRUE(Scaling(-1, -1, 1).IsRightHand());
    ZozAMatrix nan;
    double* raw = nan;
    raw[5] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan.IsRightHand());
}

// Zero angles of either sign skip the library's sine and cosine; the matrix must keep every bit, the signs of
// its zeros included, that the library's values give.
TEST(ZozAMatrix, ZeroAnglesRotateAsTheLibrarySays)
{
    const double kAngles[][3] = {{0.0, 0.0, 0.0},   {-0.0, -0.0, -0.0}, {-0.0, 0.0, 30.0},
                                 {45.0, -0.0, 0.0}, {0.0, 90.0, -0.0},  {-10.0, 20.0, -30.0}};
    for (const auto& a : kAngles) {
        ZozAMatrix m;
        m.SetROnly(ZozVector4(a[0], a[1], a[2]));
        double s[3], c[3];
        for (int i = 0; i < 3; ++i) {
            const double radians = a[i] * kZozDegToRad;
            s[i] = std::sin(radians);
            c[i] = std::cos(radians);
        }
        // The rotation block, row by row. With Y = 0.0 the third entry is -0.0, with Y = -0.0 it
        // is 0.0. Keep the order of the factors, since regrouping them can change the last bit.
        const double expected[9] = {c[1] * c[2],
                                    c[1] * s[2],
                                    -s[1],
                                    s[0] * s[1] * c[2] - c[0] * s[2],
                                    s[0] * s[1] * s[2] + c[0] * c[2],
                                    s[0] * c[1],
                                    c[0] * s[1] * c[2] + s[0] * s[2],
                                    c[0] * s[1] * s[2] - s[0] * c[2],
                                    c[0] * c[1]};
        for (int i = 0; i < 9; ++i) {
            const double got = m.Get(i / 3, i % 3);
            // Comparing bytes is needed because == takes -0.0 and 0.0 as equal.
            EXPECT_EQ(std::memcmp(&got, &expected[i], sizeof got), 0)
                << a[0] << " " << a[1] << " " << a[2] << " at " << i << ": " << got << " " << expected[i];
        }
    }
}
