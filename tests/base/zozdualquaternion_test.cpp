/*
 * Checks a pair of quaternions that stands for a rotation followed by a translation. Deform
 * applies it to a point and is compared with hand-worked results and with a matrix built from the
 * same parts. Product composes two such transforms, whereas the * operator between them multiplies
 * part by part, so the two are not interchangeable. Inverse, Normalize and the conjugates change
 * the object in place, which is why the tests work on copies.
 */
#include "zudavi/base/zozdualquaternion.h"

#include <cmath>
#include <gtest/gtest.h>

#include "tests/base/zozmath_testutil.h"
#include "zudavi/base/zozamatrix.h"

using namespace zudavi;
using zudavi_test::QuatNear;
using zudavi_test::Vec4Near;

TEST(ZozDualQuaternion, DefaultHasIdentityDualPart)
{
    const ZozDualQuaternion d;
    EXPECT_TRUE(QuatNear(d.GetFirstQuaternion(), ZozQuaternion(0, 0, 0, 1), 0));
    // The default second part is (0, 0, 0, 1), not the all-zero part that a product with the
    // inverse yields, yet the translation is still zero.
    EXPECT_TRUE(QuatNear(d.GetSecondQuaternion(), ZozQuaternion(0, 0, 0, 1), 0));
    EXPECT_TRUE(Vec4Near(d.GetTranslation(), ZozVector4(0, 0, 0, 1), 0));
    // The incoming w of 9 is ignored and the result carries w = 1.
    EXPECT_TRUE(Vec4Near(d.Deform(ZozVector4(4, 5, 6, 9)), ZozVector4(4, 5, 6, 1), 1e-15));
}

TEST(ZozDualQuaternion, RotationAndTranslation)
{
    const ZozQuaternion rotation(ZozVector4(0, 0, 1), 90);
    const ZozDualQuaternion d(rotation, ZozVector4(1, 2, 3));
    EXPECT_TRUE(QuatNear(d.GetRotation(), rotation, 0));
    EXPECT_TRUE(Vec4Near(d.GetTranslation(), ZozVector4(1, 2, 3, 1), 1e-15));
    // The quarter turn about z takes (1, 0, 0) to (0, 1, 0), and the translation is added
    // afterwards, giving (1, 3, 3). Translating first would give another point.
    EXPECT_TRUE(Vec4Near(d.Deform(ZozVector4(1, 0, 0)), ZozVector4(1, 3, 3, 1), 1e-15));

    // Deform agrees with the matrix of the same rotation and translation.
    zudavi_test::Random random;
    for (int n = 0; n < 20; ++n) {
        ZozQuaternion q(random.Vector(-1, 1), random.Uniform(-180, 180));
        ZozVector4 t = random.Vector(-10, 10);
        ZozVector4 p = random.Vector(-10, 10);
        // Unit scale leaves the matrix with just the rotation and translation that the dual
        // quaternion holds.
        ZozAMatrix m(t, q, ZozVector4(1, 1, 1));
        EXPECT_TRUE(zudavi_test::XYZNear(ZozDualQuaternion(q, t).Deform(p), m.MultT(p), 1e-12));
    }
}

TEST(ZozDualQuaternion, ProductInverseAndNormalize)
{
    const ZozDualQuaternion a(ZozQuaternion(ZozVector4(1, 2, 3), 40), ZozVector4(1, -2, 5));
    const ZozDualQuaternion b(ZozQuaternion(ZozVector4(0, 1, 0), -75), ZozVector4(3, 0, 1));
    // The product composes: b applied first.
    const ZozVector4 p(0.5, 1.5, -2);
    EXPECT_TRUE(zudavi_test::XYZNear(a.Product(b).Deform(p), a.Deform(b.Deform(p)), 1e-12));

    ZozDualQuaternion inverse = a;
    inverse.Inverse();
    const ZozDualQuaternion unit = a.Product(inverse);
    EXPECT_TRUE(QuatNear(unit.GetFirstQuaternion(), ZozQuaternion(0, 0, 0, 1), 1e-12));
    EXPECT_TRUE(QuatNear(unit.GetSecondQuaternion(), ZozQuaternion(0, 0, 0, 0), 1e-12));

    ZozDualQuaternion scaled = a * 3.0;
    scaled.Normalize();
    // Normalize divides both parts by the length of the first, here 3 because the rotation is a
    // unit quaternion, so the translation survives as well.
    EXPECT_TRUE(scaled == a);

    ZozDualQuaternion zero(0, 0, 0, 0, 1, 2, 3, 4);
    zero.Normalize(); // real part too short: unchanged
    // A zero first part cannot be inverted, so Inverse also leaves all eight values alone.
    zero.Inverse();
    EXPECT_TRUE(zero == ZozDualQuaternion(0, 0, 0, 0, 1, 2, 3, 4));
}

TEST(ZozDualQuaternion, PartByPartOperators)
{
    const ZozDualQuaternion a(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_TRUE(a + 1.0 == ZozDualQuaternion(1, 2, 3, 5, 5, 6, 7, 9)); // w of each part
    EXPECT_TRUE(a * 2.0 == ZozDualQuaternion(2, 4, 6, 8, 10, 12, 14, 16));
    EXPECT_TRUE(-a == ZozDualQuaternion(-1, -2, -3, -4, -5, -6, -7, -8));
    EXPECT_TRUE(a - a == ZozDualQuaternion(0, 0, 0, 0, 0, 0, 0, 0));
    const ZozDualQuaternion product = a * a;
    // The second part is the product of the two second parts alone, with no cross terms from the
    // first parts.
    EXPECT_TRUE(QuatNear(product.GetSecondQuaternion(), a.GetSecondQuaternion() * a.GetSecondQuaternion(), 0));
    // The vector acts as a quaternion with w = 0: the first part is kept, and first * vector is
    // added to the second.
    EXPECT_TRUE(a * ZozVector4(1, 0, 0) ==
                ZozDualQuaternion(a.GetFirstQuaternion(),
                                  a.GetFirstQuaternion() * ZozQuaternion(1, 0, 0, 0) + a.GetSecondQuaternion()));

    ZozDualQuaternion c = a;
    c.Conjugate();
    EXPECT_TRUE(c == ZozDualQuaternion(-1, -2, -3, 4, -5, -6, -7, 8));
    c = a;
    c.Dual();
    // Dual negates the whole second part. DualConjugate below combines this with Conjugate, so the
    // second part keeps x, y, z and only its w changes sign, 8 to -8.
    EXPECT_TRUE(c == ZozDualQuaternion(1, 2, 3, 4, -5, -6, -7, -8));
    c = a;
    c.DualConjugate();
    EXPECT_TRUE(c == ZozDualQuaternion(-1, -2, -3, 4, 5, 6, 7, -8));
    EXPECT_TRUE(a != c);
}
