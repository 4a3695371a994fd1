/*
 * Checks how ZozTransform turns a node's translation, rotation and scaling into matrices and back,
 * including pivots, offsets, the pre/post-rotation space and the inheritance of a parent's
 * scaling. ChildGlobal strings the calls together in the order in which they feed one another:
 * local rotation, global scaling, local translation, then the global matrix. Expected values are
 * matrix products built with the shared test helpers, or small numbers that can be worked out by
 * hand. A tolerance of 0 stands where a matrix has to come through unchanged; small tolerances
 * absorb rounding in the trigonometry and products.
 */
#include "zudavi/base/zoztransform.h"

#include <gtest/gtest.h>

#include "tests/base/zozmath_testutil.h"

using namespace zudavi;
using zudavi_test::MatNear;
using zudavi_test::Rotation;
using zudavi_test::Scaling;
using zudavi_test::Translation;
using zudavi_test::XYZNear;

namespace {

// forLimit makes a difference once the limits are active and the rotation space is reserved for
// them: false then yields plain Euler XYZ, true goes through pre-rotation, rotation order and
// post-rotation.
ZozAMatrix LocalRotation(const ZozTransform& transform, const ZozVector4& r, bool forLimit = false)
{
    ZozAMatrix lrm;
    transform.DoF2LRM(lrm, r, forLimit);
    return lrm;
}

ZozAMatrix ScalingMatrix(const ZozVector4& s)
{
    ZozAMatrix lsm;
    lsm.SetS(s);
    return lsm;
}

// The node evaluator's chain for a node under a parent of global matrix pg and
// local scaling ps.
ZozAMatrix ChildGlobal(const ZozTransform& transform, const ZozAMatrix& pg, const ZozVector4& ps, const ZozVector4& t,
                       const ZozVector4& r, const ZozVector4& s)
{
    // pr holds just the parent's rotation, so it can be divided out of pg below and reused as the
    // left factor of the child's global rotation.
    ZozAMatrix pr;
    pr.SetR(pg.GetR());
    const ZozAMatrix lrm = LocalRotation(transform, r);
    const ZozAMatrix grm = pr * lrm;
    // With the rotation taken off the left, what remains of pg is the parent's scaling and a
    // leftover translation, which LSM2GSM ignores.
    const ZozAMatrix parentGSM = pr.Inverse() * pg;
    const ZozAMatrix lsm = ScalingMatrix(s);
    ZozAMatrix gsm;
    transform.LSM2GSM(gsm, parentGSM, lsm, lrm, ps);
    ZozVector4 lt;
    // Pivots and scaling offsets depend on the rotation and scaling, so lrm and lsm must be
    // complete before the local translation can be formed.
    transform.DoF2LT(lt, t, lrm, lsm);
    ZozAMatrix global;
    // The local translation goes through the full parent matrix, so the parent's scaling stretches
    // the child's position under each inherit type; the type only shapes gsm.
    transform.GTRSM2GX(global, pg.MultT(lt), grm, gsm);
    return global;
}

} // namespace

TEST(ZozTransform, PresenceBitsFollowXYZ)
{
    ZozTransform transform;
    EXPECT_FALSE(transform.HasRPivot());
    transform.SetRPivot(ZozVector4(0, 0, 0, 1)); // w is not looked at
    EXPECT_FALSE(transform.HasRPivot());
    // There is no tolerance: even 1e-300 in one component marks the pivot as present.
    transform.SetRPivot(ZozVector4(0, 1e-300, 0, 0));
    EXPECT_TRUE(transform.HasRPivot());
    transform.SetRPivot(ZozVector4());
    EXPECT_FALSE(transform.HasRPivot());

    transform.SetROffset(ZozVector4(1, 0, 0));
    transform.SetSOffset(ZozVector4(0, 0, std::nan("")));
    // Negative zero compares equal to zero and leaves the bit clear, unlike the bitwise
    // ZozVector4::IsZero, for which -0.0 is not zero.
    transform.SetSPivot(ZozVector4(0, -0.0, 0));
    EXPECT_TRUE(transform.HasROffset());
    EXPECT_TRUE(transform.HasSOffset()); // NaN counts as non-zero
    EXPECT_FALSE(transform.HasSPivot());

    transform.SetPreRM(ZozVector4(0, 0, 0, 5));
    transform.SetPostRM(ZozVector4(10, 0, 0));
    EXPECT_FALSE(transform.HasPreRM());
    EXPECT_TRUE(transform.HasPostRM());

    // The rotation space also works on its own, outside a transform, with the same presence rule.
    ZozTransform::RotationSpace space;
    space.SetPreRM(ZozVector4(0, 30, 0));
    ZozAMatrix pre;
    space.GetPreRM(pre);
    EXPECT_TRUE(space.HasPreRM());
    EXPECT_TRUE(MatNear(pre, Rotation(0, 30, 0), 0));
}

// The sum under test is Ro + Rp + R * (So + Sp - Rp - S * Sp), which is where the pivot chain
// sends the origin when the node's own translation is zero.
TEST(ZozTransform, SumPivots)
{
    struct Case
    {
        ZozVector4 rOffset, rPivot, sOffset, sPivot;
        ZozAMatrix lrm, lsm;
        ZozVector4 expected;
    };
    const ZozAMatrix rz90 = Rotation(0, 0, 90);
    // First row: 90 degrees about Z turns -Rp = (-1, 0, 0) into (0, -1, 0), and adding Rp gives
    // (1, -1, 0). Second row: 2 - 3 * 2 = -4 on X, which the rotation of the third row moves onto
    // Y. An empty matrix in a row acts as the identity.
    const Case kCases[] = {
        {{}, {1, 0, 0}, {}, {}, rz90, {}, {1, -1, 0}},               // Rp plus the rotated -Rp
        {{}, {}, {}, {2, 0, 0}, {}, Scaling(3, 1, 1), {-4, 0, 0}},   // (1 - S) * Sp
        {{}, {}, {}, {2, 0, 0}, rz90, Scaling(3, 1, 1), {0, -4, 0}}, // ... rotated
        {{5, 6, 7}, {}, {}, {}, rz90, {}, {5, 6, 7}},                // offset is not rotated
        {{}, {}, {1, 0, 0}, {}, rz90, {}, {0, 1, 0}},                // scaling offset is rotated
    };
    for (const Case& c : kCases) {
        ZozTransform transform;
        transform.SetROffset(c.rOffset);
        transform.SetRPivot(c.rPivot);
        transform.SetSOffset(c.sOffset);
        transform.SetSPivot(c.sPivot);
        // The nines show that x, y and z are overwritten rather than added to, and the 3 that w is
        // left alone.
        ZozVector4 p(9, 9, 9, 3);
        transform.SumPivots(p, c.lrm, c.lsm);
        EXPECT_TRUE(XYZNear(p, c.expected, 1e-15));
        EXPECT_EQ(p[3], 3.0);
        // With zero degrees of freedom for the translation, DoF2LT has nothing but the pivot sum
        // to return.
        ZozVector4 lt;
        transform.DoF2LT(lt, ZozVector4(), c.lrm, c.lsm);
        EXPECT_TRUE(XYZNear(lt, c.expected, 1e-15));
    }

    // All together: the pivot chain T Ro Rp R Rp^-1 So Sp S Sp^-1 applied to the origin.
    const ZozVector4 ro(1, 2, 3), rp(-1, 0.5, 2), so(0.5, -2, 1), sp(3, 1, -1), r(10, 20, 30), s(2, 3, 0.5);
    const ZozVector4 t(7, 8, 9);
    ZozTransform transform;
    transform.SetROffset(ro);
    transform.SetRPivot(rp);
    transform.SetSOffset(so);
    transform.SetSPivot(sp);
    const ZozAMatrix lrm = Rotation(r[0], r[1], r[2]), lsm = Scaling(s[0], s[1], s[2]);
    // The rightmost factor acts first, so the translation part of the product is the image of the
    // origin after the whole chain.
    const ZozAMatrix chain = Translation(t[0], t[1], t[2]) * Translation(ro[0], ro[1], ro[2]) *
                             Translation(rp[0], rp[1], rp[2]) * lrm * Translation(-rp[0], -rp[1], -rp[2]) *
                             Translation(so[0], so[1], so[2]) * Translation(sp[0], sp[1], sp[2]) * lsm *
                             Translation(-sp[0], -sp[1], -sp[2]);
    ZozVector4 lt;
    transform.DoF2LT(lt, t, lrm, lsm);
    EXPECT_TRUE(XYZNear(lt, chain.GetT(), 1e-12));
    ZozVector4 back;
    // LT2DoF takes the pivot sum off again, so it needs the same rotation and scaling that DoF2LT
    // was given.
    transform.LT2DoF(back, lt, lrm, lsm);
    EXPECT_TRUE(XYZNear(back, t, 1e-12));
}

TEST(ZozTransform, RotationSpaceIsUsedOnlyWhenActive)
{
    ZozTransform transform;
    transform.SetPreRM(ZozVector4(0, 0, 30));
    transform.SetPostRM(ZozVector4(20, 0, 0));
    transform.GetRotationOrder().SetOrder(ZozEuler::eOrderZYX);
    const ZozVector4 r(10, 20, 40);
    const ZozAMatrix plain = Rotation(r[0], r[1], r[2]);
    ZozAMatrix ordered;
    ZozRotationOrder(ZozEuler::eOrderZYX).V2M(ordered, r);
    // The post-rotation enters inverted, on the right; the pre-rotation enters as it is, on the
    // left.
    const ZozAMatrix spaced = Rotation(0, 0, 30) * ordered * Rotation(20, 0, 0).Inverse();

    // Rotation limits inactive: plain Euler XYZ whatever the rest says.
    EXPECT_TRUE(MatNear(LocalRotation(transform, r), plain, 1e-15));
    EXPECT_TRUE(MatNear(LocalRotation(transform, r, true), plain, 1e-15));

    // Activating the rotation limits is what switches the pre-rotation, order and post-rotation
    // on, although no limit value is set here.
    transform.GetRotationLimits().SetActive(true);
    EXPECT_TRUE(MatNear(LocalRotation(transform, r), spaced, 1e-12));

    transform.SetRotationSpaceForLimitOnly(true);
    EXPECT_TRUE(MatNear(LocalRotation(transform, r, false), plain, 1e-15));
    EXPECT_TRUE(MatNear(LocalRotation(transform, r, true), spaced, 1e-12));

    // LRM2DoF inverts DoF2LRM in both modes.
    ZozVector4 back(0, 0, 0, 4);
    // The flag must match the one the matrix was built with, otherwise the angles are read in the
    // wrong space.
    transform.LRM2DoF(back, spaced, true);
    EXPECT_TRUE(XYZNear(back, r, 1e-9));
    EXPECT_EQ(back[3], 4.0); // non-XYZ orders keep w
    transform.LRM2DoF(back, plain, false);
    // The plain XYZ path sets w to 0, in contrast to the 4 kept above, so this check compares four
    // components.
    EXPECT_TRUE(zudavi_test::Vec4Near(back, ZozVector4(10, 20, 40, 0), 1e-9));
}

TEST(ZozTransform, LimitClampInRotationSpace)
{
    // The evaluator's clamp through the rotation space: the limits act on the
    // angles of the pre/post-rotation space while the result stays Euler XYZ.
    ZozTransform transform;
    transform.SetPreRM(ZozVector4(0, 0, 90));
    transform.SetRotationSpaceForLimitOnly(true);
    ZozLimits& limits = transform.GetRotationLimits();
    limits.SetActive(true);
    // The maximum applies to Z alone; X and Y stay unlimited.
    limits.SetMaxActive(false, false, true);
    limits.SetMax(ZozDouble3(0, 0, 10));

    const ZozVector4 r(0, 0, 120); // plain Euler: 120 about Z, i.e. 30 about Z past the pre-rotation
    ZozAMatrix m = LocalRotation(transform, r, false);
    ZozVector4 inSpace;
    // Reading the matrix in the limit space removes the pre-rotation of 90, so 120 becomes 30.
    transform.LRM2DoF(inSpace, m, true);
    EXPECT_TRUE(XYZNear(inSpace, ZozVector4(0, 0, 30), 1e-9));
    // 30 exceeds the maximum of 10 and is cut to 10, still measured from the pre-rotation.
    ZozVector4 clamped = limits.Apply(ZozDouble3(inSpace[0], inSpace[1], inSpace[2]));
    m = LocalRotation(transform, clamped, true);
    ZozVector4 result;
    // Back in plain Euler angles the pre-rotation counts again: 90 + 10 = 100.
    transform.LRM2DoF(result, m, false);
    EXPECT_TRUE(XYZNear(result, ZozVector4(0, 0, 100), 1e-9));
}

TEST(ZozTransform, ScalingInheritance)
{
    const ZozAMatrix parent = Scaling(2, 2, 2) * Translation(5, 5, 5); // translation is ignored
    const ZozAMatrix child = Scaling(1, 3, 1);
    const ZozAMatrix lrm = Rotation(0, 0, 90);
    ZozTransform transform;
    ZozAMatrix gsm;
    // The inherit type is still the default one: the scalings multiply axis by axis, 2 * 1, 2 * 3
    // and 2 * 1.
    transform.LSM2GSM(gsm, parent, child, lrm, ZozVector4(2, 2, 2));
    EXPECT_TRUE(MatNear(gsm, Scaling(2, 6, 2), 1e-15));

    // Rrs with the parent's local scaling equal to its global: only the child's own scaling.
    const ZozAMatrix skewParent = Scaling(2, 4, 1);
    transform.SetInheritType(ZozTransform::eInheritRrs);
    transform.LSM2GSM(gsm, skewParent, child, lrm, ZozVector4(2, 4, 1));
    EXPECT_TRUE(MatNear(gsm, child, 1e-15));

    // RSrs: the parent's scaling seen through the child's rotation.
    transform.SetInheritType(ZozTransform::eInheritRSrs);
    transform.LSM2GSM(gsm, skewParent, child, lrm, ZozVector4(2, 4, 1));
    // The 90 degree turn lays the child's X along the parent's Y, so the parent's (2, 4, 1) acts
    // as (4, 2, 1) and gsm is Scaling(4, 6, 1). Multiplying by lrm avoids inverting it for the
    // comparison.
    EXPECT_TRUE(MatNear(lrm * gsm, skewParent * lrm * child, 1e-12));

    // Outside 0 to 2 nothing is written.
    transform.SetInheritType(ZozTransform::EInheritType(3));
    // The output starts with recognizable content, so a write by either call below would show up
    // in the exact comparison.
    ZozAMatrix untouched = Translation(1, 2, 3);
    transform.LSM2GSM(untouched, skewParent, child, lrm, ZozVector4(1, 1, 1));
    transform.GTRSM2GX(untouched, ZozVector4(9, 9, 9), lrm, child);
    EXPECT_TRUE(MatNear(untouched, Translation(1, 2, 3), 0));
}

TEST(ZozTransform, GlobalTransformOfEachInheritType)
{
    // The parent's local scaling pls is half its global scaling ps on each axis, so the parent has
    // itself inherited a factor of 2. That factor is what remains for the child under Rrs.
    const ZozVector4 pt(1, 2, 3), pr(10, -30, 45), ps(2, 0.5, 3), pls(1, 0.25, 1.5);
    const ZozAMatrix parentGlobal(pt, pr, ps);
    const ZozVector4 t(4, -1, 2), r(-20, 35, 60), s(1.5, 2, 0.5);
    const ZozAMatrix rp = Rotation(pr[0], pr[1], pr[2]), rc = Rotation(r[0], r[1], r[2]);
    const ZozAMatrix sp = Scaling(ps[0], ps[1], ps[2]), sc = Scaling(s[0], s[1], s[2]);
    const ZozAMatrix psInverse = Scaling(1 / pls[0], 1 / pls[1], 1 / pls[2]);
    const ZozVector4 gt = parentGlobal.MultT(t);
    const ZozAMatrix at = Translation(gt[0], gt[1], gt[2]);

    struct Case
    {
        ZozTransform::EInheritType type;
        ZozAMatrix expected;
    };
    // RrSs keeps both rotations ahead of both scalings. RSrs puts the parent's scaling before the
    // child's rotation, which can shear. Rrs divides the parent's local scaling out, so sp *
    // psInverse leaves Scaling(2, 2, 2).
    const Case kCases[] = {
        {ZozTransform::eInheritRrSs, at * rp * rc * sp * sc},
        {ZozTransform::eInheritRSrs, parentGlobal * ZozAMatrix(t, r, s)}, // the plain matrix product
        {ZozTransform::eInheritRrs, at * rp * sp * psInverse * rc * sc},
    };
    for (const Case& c : kCases) {
        ZozTransform transform;
        transform.SetInheritType(c.type);
        EXPECT_EQ(transform.GetInheritType(), c.type);
        EXPECT_TRUE(MatNear(ChildGlobal(transform, parentGlobal, pls, t, r, s), c.expected, 1e-9)) << c.type;
    }

    // A root node: T' * LRM * LSM whichever the type.
    for (int type = 0; type < 3; ++type) {
        ZozTransform transform;
        transform.SetInheritType(ZozTransform::EInheritType(type));
        const ZozAMatrix lrm = LocalRotation(transform, r), lsm = ScalingMatrix(s);
        ZozVector4 lt;
        transform.DoF2LT(lt, t, lrm, lsm);
        ZozAMatrix global;
        // Without a parent the local rotation and scaling are passed as the global ones and
        // LSM2GSM is skipped, so the three types must agree.
        transform.GTRSM2GX(global, lt, lrm, lsm);
        EXPECT_TRUE(MatNear(global, ZozAMatrix(t, r, s), 1e-12)) << type;
    }
}
