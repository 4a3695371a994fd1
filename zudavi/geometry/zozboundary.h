#pragma once
// A trim boundary: a closed loop of two-dimensional NURBS curves in a surface's (u, v) space, the curves being
// its ZozNurbsCurve sources in connection order. "OuterBoundary" marks the first boundary of a trim region.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozNurbsCurve;

class ZozBoundary : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozBoundary, ZozGeometry)

public:
    static const char* sOuterFlag;
    ZozPropertyT<bool> OuterFlag;

    ZozNodeAttribute::EType GetAttributeType() const override { return eBoundary; }

    void Reset();
    bool AddCurve(ZozNurbsCurve* curve);
    int GetCurveCount() const;
    ZozNurbsCurve* GetCurve(int index);
    const ZozNurbsCurve* GetCurve(int index) const;
    // Destroys every curve, the last first.
    void ClearCurves();
    // Connects an independent clone of each of other's curves.
    void CopyCurves(const ZozBoundary& other);

    bool IsCounterClockwise() const;
    bool IsValid(bool checkContinuity = true) const;
    // Crossings of a vertical ray over the curves' control polygons; odd is inside.
    bool IsPointInControlHull(const ZozVector4& point) const;
    // Segments p1-p2 and p3-p4 in x and y; parallel segments never intersect.
    bool LineSegmentIntersect(const ZozVector4& p1, const ZozVector4& p2, const ZozVector4& p3,
                              const ZozVector4& p4) const;
    // A point just inside the boundary near its start; (0, 0, 0, 0) when the first or the last curve has fewer
    // than two points.
    ZozVector4 ComputePointInBoundary() const;

    // Curves are not copied: callers use CopyCurves.
    ZozObject& Copy(const ZozObject& other) override;
    void ConstructProperties(bool forceSet) override;

protected:
    ZozBoundary(ZozManager& manager, const char* name);
    ~ZozBoundary() override;
};

} // namespace zudavi
