#pragma once
// Node transform model: everything besides the animated T, R, S degrees of
// freedom (DoF) needed to build local and global matrices: offsets, pivots,
// pre/post-rotation, rotation order, limits and the inheritance of the parent's
// scaling. Names: L and G local and global; T, RM, SM translation, rotation
// matrix and scaling matrix; X the full transform.

#include <cstdint>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

namespace zudavi {

class ZozTransform
{
public:
    // Capitals name the parent's global factors, lower case the node's own.
    enum EInheritType : int { eInheritRrSs = 0, eInheritRSrs = 1, eInheritRrs = 2 };

    class RotationSpace
    {
    public:
        void SetPreRM(const ZozVector4& angles);
        void SetPostRM(const ZozVector4& angles);
        bool HasPreRM() const { return (mFlags & ePreRotation) != 0; }
        bool HasPostRM() const { return (mFlags & ePostRotation) != 0; }
        void GetPreRM(ZozAMatrix& out) const { out = mPreRM; }
        void GetPostRM(ZozAMatrix& out) const { out = mPostRM; }

        // pre * R * post^-1, R in the rotation order.
        void DoF2LRM(ZozAMatrix& lrm, const ZozVector4& r) const;
        void LRM2DoF(ZozVector4& r, const ZozAMatrix& lrm) const;

        ZozRotationOrder& GetRotationOrder() { return mRotationOrder; }
        const ZozRotationOrder& GetRotationOrder() const { return mRotationOrder; }

    private:
        enum EFlag : uint8_t { ePreRotation = 0x1, ePostRotation = 0x2 };

        uint8_t mFlags = 0;
        ZozAMatrix mPreRM;
        ZozAMatrix mPostRM;
        ZozRotationOrder mRotationOrder;
    };

    EInheritType GetInheritType() const { return mInheritType; }
    void SetInheritType(EInheritType type) { mInheritType = type; }

    ZozLimits& GetTranslationLimits() { return mTranslationLimits; }
    ZozLimits& GetRotationLimits() { return mRotationLimits; }
    ZozLimits& GetScalingLimits() { return mScalingLimits; }
    const ZozLimits& GetTranslationLimits() const { return mTranslationLimits; }
    const ZozLimits& GetRotationLimits() const { return mRotationLimits; }
    const ZozLimits& GetScalingLimits() const { return mScalingLimits; }
    ZozRotationOrder& GetRotationOrder() { return mRotationSpace.GetRotationOrder(); }
    const ZozRotationOrder& GetRotationOrder() const { return mRotationSpace.GetRotationOrder(); }

    bool GetRotationSpaceForLimitOnly() const { return mRotationSpaceForLimitOnly; }
    void SetRotationSpaceForLimitOnly(bool limitOnly) { mRotationSpaceForLimitOnly = limitOnly; }

    // Each setter stores all four components and marks the element present
    // when any of x, y, z is non-zero (NaN included).
    void SetROffset(const ZozVector4& v);
    void SetRPivot(const ZozVector4& v);
    void SetSOffset(const ZozVector4& v);
    void SetSPivot(const ZozVector4& v);
    bool HasROffset() const { return (mFlags & eROffset) != 0; }
    bool HasRPivot() const { return (mFlags & eRPivot) != 0; }
    bool HasSOffset() const { return (mFlags & eSOffset) != 0; }
    bool HasSPivot() const { return (mFlags & eSPivot) != 0; }

    // Euler XYZ degrees; the rotation order does not apply to them.
    void SetPreRM(const ZozVector4& angles) { mRotationSpace.SetPreRM(angles); }
    void SetPostRM(const ZozVector4& angles) { mRotationSpace.SetPostRM(angles); }
    bool HasPreRM() const { return mRotationSpace.HasPreRM(); }
    bool HasPostRM() const { return mRotationSpace.HasPostRM(); }

    // forLimit: the call belongs to limit processing. Callers pass an identity lrm.
    void DoF2LRM(ZozAMatrix& lrm, const ZozVector4& r, bool forLimit) const;
    void LRM2DoF(ZozVector4& r, const ZozAMatrix& lrm, bool forLimit) const;

    // Translation contributed by the offsets and pivots.
    void SumPivots(ZozVector4& p, const ZozAMatrix& lrm, const ZozAMatrix& lsm) const;
    void DoF2LT(ZozVector4& lt, const ZozVector4& t, const ZozAMatrix& lrm, const ZozAMatrix& lsm) const;
    void LT2DoF(ZozVector4& t, const ZozVector4& lt, const ZozAMatrix& lrm, const ZozAMatrix& lsm) const;

    // Outputs are left unwritten for an inherit type outside 0 to 2.
    void LSM2GSM(ZozAMatrix& gsm, const ZozAMatrix& parentGSM, const ZozAMatrix& lsm, const ZozAMatrix& lrm,
                 const ZozVector4& parentLocalScaling) const;
    void GTRSM2GX(ZozAMatrix& gx, const ZozVector4& gt, const ZozAMatrix& grm, const ZozAMatrix& gsm) const;

private:
    enum EFlag : uint8_t { eROffset = 0x1, eRPivot = 0x2, eSOffset = 0x4, eSPivot = 0x8 };

    bool UsesRotationSpace(bool forLimit) const;
    void Store(ZozVector4& field, EFlag flag, const ZozVector4& v);

    // The flags share the first word: every node holds a transform, and with the word saved a node takes a smaller
    // slab slot.
    uint8_t mFlags = 0;
    bool mRotationSpaceForLimitOnly = false;
    EInheritType mInheritType = eInheritRrSs;
    ZozVector4 mROffset;
    ZozVector4 mRPivot;
    ZozVector4 mSOffset;
    ZozVector4 mSPivot;
    ZozLimits mTranslationLimits;
    ZozLimits mRotationLimits;
    ZozLimits mScalingLimits;
    RotationSpace mRotationSpace;
};

} // namespace zudavi
