/*
 * Checks the general 4x4 matrix: element access, arithmetic, inversion, LU solving, view matrices,
 * decomposition and comparison with the affine type. Points are row vectors, translation sits in
 * row 3, and in a product a * b the right factor b is applied first. Expected values are either
 * worked out by hand, often with tolerance 0, or come from a round trip such as a matrix times its
 * inverse. The random cases start from a fixed seed, and each test builds its own matrices,
 * sharing only the constant identity.
 */
#include "zudavi/base/zozmatrix.h"

#include <cmath>
#include <gtest/gtest.h>

#include "tests/base/zozmath_testutil.h"

using namespace zudavi;
using zudavi_test::MatNear;
using zudavi_test::Vec4Near;
using zudavi_test::XYZNear;

namespace {
// Default construction is expected to give the identity. The first test confirms it by comparing
// SetIdentity with this constant.
const ZozMatrix kIdentity;

ZozMatrix RandomMatrix(zudavi_test::Random& random)
{
    ZozMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Set(r, c, random.Uniform(-1, 1) + (r == c ? 2.0 : 0.0));
    return m;
}
} // namespace

TEST(ZozMatrix, ConstructionAndAccess)
{
    const ZozMatrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(m.Get(0, 3), 4.0); // row-major
    EXPECT_EQ(m.Get(3, 0), 13.0);
    EXPECT_TRUE(Vec4Near(m.GetColumn(2), ZozVector4(3, 7, 11, 15), 0));
    ZozMatrix n = m;
    // The column is written before the row, so element (1, 0), which both cover, ends up as 1. Row
    // 0 shows the column write alone: (0, 2, 3, 4).
    n.SetColumn(0, ZozVector4(0, 0, 0, 0));
    n.SetRow(1, ZozVector4(1, 1, 1, 1));
    EXPECT_TRUE(Vec4Near(n.GetRow(0), ZozVector4(0, 2, 3, 4), 0));
    EXPECT_TRUE(Vec4Near(n.GetRow(1), ZozVector4(1, 1, 1, 1), 0));
    EXPECT_TRUE(MatNear(m.Transpose(), ZozMatrix(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16), 0));
    n.SetIdentity();
    EXPECT_TRUE(MatNear(n, kIdentity, 0));

    const ZozVector4 t(1, 2, 3), r(10, 20, 30), s(2, 3, 4);
    const ZozQuaternion q(ZozVector4(1, 0, 1), 45);
    EXPECT_TRUE(MatNear(ZozMatrix(t, r, s), ZozAMatrix(t, r, s), 0));
    EXPECT_TRUE(MatNear(ZozMatrix(t, q, s), ZozAMatrix(t, q, s), 0));
    ZozMatrix set;
    set.SetTRS(t, r, s);
    EXPECT_TRUE(set == ZozAMatrix(t, r, s));
    set.SetTQS(t, q, s);
    EXPECT_TRUE(ZozAMatrix(t, q, s) == set);
    EXPECT_TRUE(MatNear(ZozAMatrix(set), set, 0)); // the affine copy keeps all 16 values
}

TEST(ZozMatrix, ElementwiseAndScalarOperators)
{
    const ZozMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const ZozMatrix twice = a * 2.0;
    EXPECT_EQ(twice.Get(3, 3), 32.0); // nothing dropped
    EXPECT_EQ(twice.Get(3, 0), 26.0);
    EXPECT_TRUE(MatNear(a + a, twice, 0));
    EXPECT_TRUE(MatNear(twice - a, a, 0));
    EXPECT_TRUE(MatNear(-a, a * -1.0, 0));
    ZozMatrix c = a;
    c += a;
    c -= a;
    c *= 3.0;
    EXPECT_TRUE(MatNear(c, a * 3.0, 0));
}

TEST(ZozMatrix, ProductUsesAllFourColumns)
{
    // Sends (x, y, z, 1) to (x, y, 2z + 3, z), so w depends on z and the last column matters.
    const ZozMatrix projective(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, 3, 0);
    const ZozMatrix t(ZozAMatrix(ZozVector4(1, 2, 3), ZozVector4(), ZozVector4(1, 1, 1)));
    // t is applied first: a point (0, 0, 0) goes to (1, 2, 3), then through the projection.
    const ZozMatrix p = projective * t;
    // Row 3 is the image of the origin: (1, 2, 3) becomes (1, 2, 2 * 3 + 3, 3) = (1, 2, 9, 3).
    // Dividing by w = 3 gives the point checked next.
    EXPECT_TRUE(Vec4Near(p.GetRow(3), ZozVector4(1, 2, 9, 3), 0));
    EXPECT_TRUE(XYZNear(p.MultNormalize(ZozVector4(0, 0, 0)), ZozVector4(1.0 / 3, 2.0 / 3, 3), 1e-15));

    // The affine product agrees on affine inputs.
    const ZozAMatrix a(ZozVector4(1, 2, 3), ZozVector4(10, 20, 30), ZozVector4(2, 3, 4));
    const ZozAMatrix b(ZozVector4(-4, 0, 2), ZozVector4(-50, 5, 70), ZozVector4(1, 0.5, 2));
    EXPECT_TRUE(MatNear(ZozMatrix(a) * ZozMatrix(b), a * b, 1e-12));
    ZozMatrix m = a;
    m *= b;
    EXPECT_TRUE(m == a * b);
}

TEST(ZozMatrix, InverseCases)
{
    // A matrix without an inverse yields the identity instead of an error. Here row 0 is all zero;
    // in the next case row 1 is twice row 0, so elimination has to discover the dependence.
    const ZozMatrix zeroRow(0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
    EXPECT_TRUE(MatNear(zeroRow.Inverse(), kIdentity, 0));
    EXPECT_TRUE(MatNear(ZozMatrix(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0).Inverse(), kIdentity, 0)); // singular

    // The translation of the inverse is the negated row 3 run through the inverse scaling: -1 *
    // 0.5, -1 * 0.25 and -1 * 0.125.
    const ZozMatrix diag(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 1, 1, 1);
    EXPECT_TRUE(
        MatNear(diag.Inverse(), ZozMatrix(0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.125, 0, -0.5, -0.25, -0.125, 1), 1e-15));
    EXPECT_TRUE(MatNear(diag * diag.Inverse(), kIdentity, 1e-12));

    // Projective: column 3 (0, 0, 1, 0). The affine inverse cannot do this.
    const ZozMatrix projective(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, 3, 0);
    // Both orders are checked, since a wrong result could cancel on one side only within the
    // tolerance.
    EXPECT_TRUE(MatNear(projective * projective.Inverse(), kIdentity, 1e-12));
    EXPECT_TRUE(MatNear(projective.Inverse() * projective, kIdentity, 1e-12));
    EXPECT_FALSE(MatNear(ZozMatrix(ZozAMatrix(projective).Inverse()) * projective, kIdentity, 1e-3));
}

TEST(ZozMatrix, RandomInverseRoundTrip)
{
    zudavi_test::Random random;
    for (int n = 0; n < 100; ++n) {
        const ZozMatrix m = RandomMatrix(random);
        EXPECT_TRUE(MatNear(m * m.Inverse(), kIdentity, 1e-9));
        EXPECT_TRUE(MatNear(m.Inverse() * m, kIdentity, 1e-9));
    }
}

TEST(ZozMatrix, LUSolvesAgainstTheFactorisedMatrix)
{
    zudavi_test::Random random;
    for (int n = 0; n < 20; ++n) {
        const ZozMatrix a = RandomMatrix(random);
        const ZozMatrix b = RandomMatrix(random);
        // LUDecomposition overwrites its matrix with the factors and fills perm, which LUMult
        // needs along with them. The original stays in a, because the final check multiplies by
        // the matrix itself and not by its factors.
        ZozMatrix factors = a;
        ZozVector4 perm;
        ASSERT_NE(factors.LUDecomposition(perm), 0.0);
        const ZozMatrix x = factors.LUMult(b, perm);
        // X.A = B with row vectors: A applied first, written a * x here.
        EXPECT_TRUE(MatNear(a * x, b, 1e-9));
    }
    // Row 0 is zero, so no pivot exists for it. A return value of 0 is the sign of a singular
    // matrix, which is why the loop above asserts on it before solving.
    ZozMatrix singular(0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0);
    ZozVector4 perm;
    EXPECT_EQ(singular.LUDecomposition(perm), 0.0);
}

TEST(ZozMatrix, DeterminantIsOfTheUpperThreeByThree)
{
    // 2 * 3 * 4 = 24; a full 4x4 determinant would also include the 5 and give 120.
    EXPECT_EQ(ZozMatrix(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5).Determinant(), 24.0);
}

TEST(ZozMatrix, ViewMatrices)
{
    // The eye looks along +z with y up, so the view axes equal the world axes. Only the depth
    // shifts: view z = z + 5, which gives column 2 as (0, 0, 1, 5).
    const ZozVector4 eye(0, 0, -5), target(0, 0, 0), up(0, 1, 0);
    ZozMatrix lh;
    lh.SetLookAtLH(eye, target, up);
    EXPECT_TRUE(Vec4Near(lh.GetColumn(0), ZozVector4(1, 0, 0, 0), 1e-15));
    EXPECT_TRUE(Vec4Near(lh.GetColumn(1), ZozVector4(0, 1, 0, 0), 1e-15));
    EXPECT_TRUE(Vec4Near(lh.GetColumn(2), ZozVector4(0, 0, 1, 5), 1e-15));
    EXPECT_TRUE(Vec4Near(lh.GetColumn(3), ZozVector4(0, 0, 0, 1), 1e-15));

    ZozMatrix lookTo;
    // The direction has length 3, yet the matrix must equal the one from the target point, so the
    // length of the direction must not matter.
    lookTo.SetLookToLH(eye, ZozVector4(0, 0, 3), up);
    EXPECT_TRUE(lookTo == lh);

    ZozMatrix rh, expected;
    rh.SetLookAtRH(eye, target, up);
    // A right-handed view looks down its negative z axis, so it equals the left-handed view with
    // the opposite direction, here -z.
    expected.SetLookToLH(eye, ZozVector4(0, 0, -1), up);
    EXPECT_TRUE(rh == expected);
    rh.SetLookToRH(eye, ZozVector4(0, 0, 1), up);
    EXPECT_TRUE(rh == expected);
    // The eye maps to the origin of view space.
    EXPECT_TRUE(XYZNear(rh.MultNormalize(eye), ZozVector4(0, 0, 0), 1e-15));
}

TEST(ZozMatrix, MultNormalizeDividesByW)
{
    const ZozMatrix m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
    // The input w of 9 is ignored and taken as 1. The transformed point is then (1, 2, 3, 2), and
    // division by 2 gives (0.5, 1, 1.5, 1).
    EXPECT_TRUE(Vec4Near(m.MultNormalize(ZozVector4(1, 2, 3, 9)), ZozVector4(0.5, 1, 1.5, 1), 0));
}

TEST(ZozMatrix, GetElements)
{
    // Mirror: positive scaling, the mirror reported through sign.
    const ZozMatrix mirror(ZozAMatrix(ZozVector4(1, 2, 3), ZozVector4(), ZozVector4(-2, 3, 4)));
    ZozVector4 t, shear, scaling, euler;
    double sign = 0;
    mirror.GetElements(t, euler, shear, scaling, sign);
    EXPECT_TRUE(Vec4Near(t, ZozVector4(1, 2, 3, 1), 0));
    EXPECT_TRUE(XYZNear(scaling, ZozVector4(2, 3, 4), 1e-15));
    EXPECT_EQ(sign, -1.0);
    // The sign applies to all three axes: (2, 3, 4) * -1 = (-2, -3, -4), while the matrix was
    // built from (-2, 3, 4). The Euler angles make up for the two extra flips with a half turn
    // about x, so the parts must be recombined together.
    ZozAMatrix rebuilt(ZozVector4(1, 2, 3), euler, scaling * sign);
    EXPECT_TRUE(rebuilt == mirror);

    // Shear: row 1 = (1, 1, 0).
    const ZozMatrix sheared(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    ZozQuaternion q;
    sign = 0;
    sheared.GetElements(t, q, shear, scaling, sign);
    EXPECT_NEAR(shear[0], 1.0, 1e-15);
    EXPECT_NEAR(scaling[1], 1.0, 1e-15);
    EXPECT_EQ(sign, 1.0);
    EXPECT_TRUE(zudavi_test::QuatNear(q, ZozQuaternion(0, 0, 0, 1), 1e-15));

    // A plain TRS comes apart into its own factors.
    zudavi_test::Random random;
    for (int n = 0; n < 20; ++n) {
        // Angles within 80 degrees stay clear of the 90 degree limit, where different Euler
        // triples describe the same rotation. Scales of at least 0.1 keep the axes usable and the
        // sign positive.
        const ZozVector4 rt = random.Vector(-10, 10), rr = random.Vector(-80, 80), rs = random.Vector(0.1, 5);
        ZozMatrix(rt, rr, rs).GetElements(t, euler, shear, scaling, sign);
        EXPECT_TRUE(XYZNear(t, rt, 0));
        EXPECT_TRUE(XYZNear(euler, rr, 1e-9));
        EXPECT_TRUE(XYZNear(scaling, rs, 1e-9));
        EXPECT_TRUE(XYZNear(shear, ZozVector4(), 1e-9));
        EXPECT_EQ(sign, 1.0);
    }
}

TEST(ZozMatrix, ComparisonAcrossTypes)
{
    const ZozAMatrix a(ZozVector4(1, 2, 3), ZozVector4(10, 20, 30), ZozVector4(1, 1, 1));
    ZozMatrix m(a);
    EXPECT_TRUE(m == a);
    EXPECT_TRUE(a == m);
    EXPECT_EQ(m.Compare(a, 0), 0);
    // The equality operators allow a small difference: 1e-6 still counts as equal and 2e-6 no
    // longer does. Compare takes its own tolerance, and 0 makes it exact. The changed element lies
    // in column 3, so mixed comparisons must look at that column too.
    m.Set(0, 3, 1e-6);
    EXPECT_TRUE(m == a);
    EXPECT_NE(m.Compare(a, 0), 0);
    m.Set(0, 3, 2e-6);
    EXPECT_TRUE(m != a);
    EXPECT_TRUE(a != m);
    EXPECT_EQ(m.Compare(ZozMatrix(a), 1e-5), 0);
}

TEST(ZozMatrix, ThreeByThreeInverse)
{
    const ZozAMatrix in(ZozVector4(7, 8, 9), ZozVector4(10, -20, 30), ZozVector4(2, 3, 4));
    // The marker values in column 3 and row 3 show whether the call writes outside the upper 3x3
    // block.
    ZozAMatrix out = zudavi_test::Rows({0, 0, 0, 5}, {0, 0, 0, 6}, {0, 0, 0, 7}, {1, 2, 3, 4});
    ZozG332G33Inv(out, in);
    EXPECT_TRUE(Vec4Near(out.GetRow(3), ZozVector4(1, 2, 3, 4), 0)); // untouched
    EXPECT_TRUE(Vec4Near(out.GetColumn(3), ZozVector4(5, 6, 7, 4), 0));
    ZozAMatrix product = out;
    // Clearing the translations leaves only the 3x3 parts to multiply. Column 3 of product still
    // holds 5, 6, 7 and 4, and the identity result relies on the affine product ignoring it.
    product.SetTOnly(ZozVector4());
    ZozAMatrix linear = in;
    linear.SetTOnly(ZozVector4());
    EXPECT_TRUE(MatNear(linear * product, ZozIdentityMatrix, 1e-12));
}
