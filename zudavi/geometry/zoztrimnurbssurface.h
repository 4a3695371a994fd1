#pragma once
// A trimmed NURBS surface: one ZozNurbsSurface and ZozBoundary objects connected as sources. Boundaries form
// trim regions; entry r of the region array is the source index, among the boundaries, of region r's last
// boundary, and the first boundary of a region is its outer one.

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozBoundary;
class ZozNurbsSurface;

class ZozTrimNurbsSurface : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozTrimNurbsSurface, ZozGeometry)

public:
    ZozNodeAttribute::EType GetAttributeType() const override { return eTrimNurbsSurface; }

    void SetNurbsSurface(const ZozNurbsSurface* surface);
    ZozNurbsSurface* GetNurbsSurface();
    const ZozNurbsSurface* GetNurbsSurface() const;

    void BeginTrimRegion() { mNewRegion = true; }
    void EndTrimRegion() { mNewRegion = true; }
    int GetTrimRegionCount() const { return mRegions.GetCount(); }
    bool AddBoundary(ZozBoundary* boundary);
    // The index is not compared with the region's size.
    ZozBoundary* GetBoundary(int index, int region = 0);
    const ZozBoundary* GetBoundary(int index, int region = 0) const;
    int GetBoundaryCount(int region = 0) const;
    void ClearBoundaries();
    void CopyBoundaries(const ZozTrimNurbsSurface& other);
    // Regions from the boundaries' "OuterBoundary" flags, as read from a file.
    void RebuildRegions();
    bool IsValid(int region, bool checkContinuity = true) const;
    bool IsValid(bool checkContinuity = true) const;

    void SetFlipNormals(bool flip) { mFlipNormals = flip; }
    bool GetFlipNormals() const { return mFlipNormals; }

    // The surface's points; without surface 0, and null with status code 1.
    int GetControlPointsCount() const override;
    ZozVector4* GetControlPoints(ZozStatus* status = nullptr) const override;
    void SetControlPointAt(const ZozVector4& point, const ZozVector4& normal, int index,
                           bool i2dSearch = false) override;
    void SetControlPointAt(const ZozVector4& point, int index) override
    {
        ParentClass::SetControlPointAt(point, index);
    }

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozTrimNurbsSurface(ZozManager& manager, const char* name);
    ~ZozTrimNurbsSurface() override;

private:
    // The position of region r's first boundary among the boundary sources.
    int RegionStart(int region) const { return region == 0 ? 0 : mRegions[region - 1] + 1; }

    bool mFlipNormals = false;
    ZozArray<int> mRegions;
    bool mNewRegion = true;
};

} // namespace zudavi
