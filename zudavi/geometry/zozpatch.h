#pragma once
// A uniform patch surface: a U x V grid of control points (point (u, v) at v x U count + u) and, per direction,
// the uniform basis that joins them, the tessellation step and the closed and capped flags. The uniform surface
// evaluator does the tessellation.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozPatch : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozPatch, ZozGeometry)

public:
    // The ZOZ words "Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear".
    enum EType : int { eBezier = 0, eBezierQuadric = 1, eCardinal = 2, eBSpline = 3, eLinear = 4 };

    ZozNodeAttribute::EType GetAttributeType() const override { return ePatch; }

    // Negative counts, or a product past the 32-bit range, change nothing.
    void InitControlPoints(int uCount, EType uType, int vCount, EType vType);
    void InitControlPoints(int count) override { ParentClass::InitControlPoints(count); }
    void SetControlPointAt(const ZozVector4& point, int index) override
    {
        ParentClass::SetControlPointAt(point, index);
    }
    using ParentClass::SetControlPointAt;

    void SetStep(int uStep, int vStep);
    void SetClosed(bool u, bool v);
    void SetUCapped(bool first, bool second);
    void SetVCapped(bool first, bool second);
    void SetSurfaceMode(ZozGeometry::ESurfaceMode mode) { mSurfaceMode = mode; }

    EType GetUType() const { return mUType; }
    EType GetVType() const { return mVType; }
    int GetUCount() const { return mUCount; }
    int GetVCount() const { return mVCount; }
    int GetUStep() const { return mUStep; }
    int GetVStep() const { return mVStep; }
    bool GetUClosed() const { return mUClosed; }
    bool GetVClosed() const { return mVClosed; }
    bool GetUCappedFirst() const { return mUCappedFirst; }
    bool GetUCappedSecond() const { return mUCappedSecond; }
    bool GetVCappedFirst() const { return mVCappedFirst; }
    bool GetVCappedSecond() const { return mVCappedSecond; }
    ZozGeometry::ESurfaceMode GetSurfaceMode() const { return mSurfaceMode; }

    // The defaults; control points stay.
    void Reset();

    // A 34-byte header, then the geometry content; the first short transfer answers false.
    bool ContentWriteTo(ZozStream& stream) const override;
    // The header's U x V is checked against the bytes left before it sizes the points.
    bool ContentReadFrom(const ZozStream& stream) override;

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozPatch(ZozManager& manager, const char* name);
    ~ZozPatch() override;

private:
    EType mUType = eLinear;
    EType mVType = eLinear;
    int mUCount = 0;
    int mVCount = 0;
    int mUStep = 0;
    int mVStep = 0;
    bool mUClosed = false;
    bool mVClosed = false;
    bool mUCappedFirst = false;
    bool mUCappedSecond = false;
    bool mVCappedFirst = false;
    bool mVCappedSecond = false;
    ZozGeometry::ESurfaceMode mSurfaceMode = ZozGeometry::eHighWithNormals;
};

} // namespace zudavi
