/*
 * Turns rotation and translation degrees of freedom into local matrices and back, and combines a
 * node's scaling with its parent's. The setters keep a flag bit in step with each stored element,
 * and the conversions consult these bits to skip work for absent ones. Each reverse conversion
 * undoes its forward partner only when given the same settings and matrices. The two global
 * methods choose their formula by the inherit type.
 */
#include "zudavi/base/zoztransform.h"

namespace zudavi {

namespace {

// NaN counts as non-zero; w is not looked at.
bool AnyXYZ(const ZozVector4& v)
{
    return v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0;
}

} // namespace

void ZozTransform::RotationSpace::SetPreRM(const ZozVector4& angles)
{
    // Zero angles clear the bit, so the conversions leave out the matrix product altogether.
    mFlags = AnyXYZ(angles) ? uint8_t(mFlags | ePreRotation) : uint8_t(mFlags & ~ePreRotation);
    mPreRM.SetROnly(angles);
}

void ZozTransform::RotationSpace::SetPostRM(const ZozVector4& angles)
{
    mFlags = AnyXYZ(angles) ? uint8_t(mFlags | ePostRotation) : uint8_t(mFlags & ~ePostRotation);
    mPostRM.SetROnly(angles);
}

void ZozTransform::RotationSpace::DoF2LRM(ZozAMatrix& lrm, const ZozVector4& r) const
{
    mRotationOrder.V2M(lrm, r);
    if (HasPreRM())
        lrm = mPreRM * lrm;
    if (HasPostRM())
        lrm = lrm * mPostRM.Inverse();
}

void ZozTransform::RotationSpace::LRM2DoF(ZozVector4& r, const ZozAMatrix& lrm) const
{
    // Works on a copy and peels off the outer factors: pre^-1 * (pre * R * post^-1) * post leaves
    // R, which the rotation order then turns into angles.
    ZozAMatrix m = lrm;
    if (HasPreRM())
        m = mPreRM.Inverse() * m;
    if (HasPostRM())
        m = m * mPostRM;
    mRotationOrder.M2V(r, m);
}

void ZozTransform::Store(ZozVector4& field, EFlag flag, const ZozVector4& v)
{
    field = v;
    mFlags = AnyXYZ(v) ? uint8_t(mFlags | flag) : uint8_t(mFlags & ~flag);
}

void ZozTransform::SetROffset(const ZozVector4& v)
{
    Store(mROffset, eROffset, v);
}
void ZozTransform::SetRPivot(const ZozVector4& v)
{
    Store(mRPivot, eRPivot, v);
}
void ZozTransform::SetSOffset(const ZozVector4& v)
{
    Store(mSOffset, eSOffset, v);
}
void ZozTransform::SetSPivot(const ZozVector4& v)
{
    Store(mSPivot, eSPivot, v);
}

bool ZozTransform::UsesRotationSpace(bool forLimit) const
{
    // Bit 0 of the rotation limits switches the rotation space on.
    return mRotationLimits.GetActive() && (!mRotationSpaceForLimitOnly || forLimit);
}

void ZozTransform::DoF2LRM(ZozAMatrix& lrm, const ZozVector4& r, bool forLimit) const
{
    if (UsesRotationSpace(forLimit))
        mRotationSpace.DoF2LRM(lrm, r);
    else
        lrm.SetROnly(r);
}

void ZozTransform::LRM2DoF(ZozVector4& r, const ZozAMatrix& lrm, bool forLimit) const
{
    // forLimit must match the value used in DoF2LRM, or the angles may be taken in a different
    // space.
    if (UsesRotationSpace(forLimit))
        mRotationSpace.LRM2DoF(r, lrm);
    else
        r = lrm.GetROnly();
}

void ZozTransform::SumPivots(ZozVector4& p, const ZozAMatrix& lrm, const ZozAMatrix& lsm) const
{
    p[0] = p[1] = p[2] = 0.0;
    if (HasSPivot()) {
        // Scaling about a pivot shifts the result by (1 - s) * pivot. With s = 2 and a pivot at 3
        // the shift is -3, so the point 3 goes to 6 - 3 and stays in place. Only the diagonal of
        // lsm is used.
        p[0] = (1.0 - lsm.Get(0, 0)) * mSPivot[0];
        p[1] = (1.0 - lsm.Get(1, 1)) * mSPivot[1];
        p[2] = (1.0 - lsm.Get(2, 2)) * mSPivot[2];
    }
    if (HasSOffset())
        p = p + mSOffset;
    if (HasRPivot()) {
        // Turns the sum so far about the rotation pivot: pivot + R * (p - pivot).
        p = p - mRPivot;
        p = lrm.MultT(p);
        p = mRPivot + p;
    } else if (HasSPivot() || HasSOffset()) {
        // Without any scaling element p is still zero here, and rotating it would change nothing.
        p = lrm.MultT(p);
    }
    // Added after the rotation, so this offset is not turned by lrm.
    if (HasROffset())
        p = p + mROffset;
}

void ZozTransform::DoF2LT(ZozVector4& lt, const ZozVector4& t, const ZozAMatrix& lrm, const ZozAMatrix& lsm) const
{
    ZozVector4 p;
    SumPivots(p, lrm, lsm);
    lt = t + p;
}

void ZozTransform::LT2DoF(ZozVector4& t, const ZozVector4& lt, const ZozAMatrix& lrm, const ZozAMatrix& lsm) const
{
    ZozVector4 p;
    SumPivots(p, lrm, lsm);
    // The pivot sum does not depend on t, so subtracting it reverses DoF2LT exactly up to
    // rounding.
    t = lt - p;
}

void ZozTransform::LSM2GSM(ZozAMatrix& gsm, const ZozAMatrix& parentGSM, const ZozAMatrix& lsm, const ZozAMatrix& lrm,
                           const ZozVector4& parentLocalScaling) const
{
    ZozAMatrix a = parentGSM;
    ZozAMatrix b = lsm;
    ZozAMatrix c = lrm;
    // The copies lose their translation, so the products below carry rotation and scaling only and
    // the inputs stay as they are.
    a.SetTOnly(ZozZeroVector4);
    b.SetTOnly(ZozZeroVector4);
    c.SetTOnly(ZozZeroVector4);
    switch (mInheritType) {
    case eInheritRrSs:
        gsm = a * b;
        break;
    case eInheritRSrs:
        // c^-1 * a * c expresses the parent's scaling in the node's own rotated axes before the
        // node's scaling is applied.
        gsm = c.Inverse() * a * c * b;
        break;
    case eInheritRrs: {
        ZozAMatrix ps;
        ps.SetS(parentLocalScaling);
        // Same as above, but the parent's local scaling is divided out first and so is not passed
        // on.
        gsm = c.Inverse() * a * ps.Inverse() * c * b;
        break;
    }
    default:
        break;
    }
}

void ZozTransform::GTRSM2GX(ZozAMatrix& gx, const ZozVector4& gt, const ZozAMatrix& grm, const ZozAMatrix& gsm) const
{
    switch (mInheritType) {
    case eInheritRSrs:
    case eInheritRrs: {
        ZozAMatrix x;
        x.SetTOnly(gt);
        x = x * grm;
        gx = x * gsm;
        break;
    }
    case eInheritRrSs: {
        ZozAMatrix x = grm;
        // Translation is set before the product, so gsm acts first on a point and does not scale
        // gt.
        x.SetTOnly(gt);
        x *= gsm;
        gx = x;
        break;
    }
    default:
        break;
    }
}

} // namespace zudavi
