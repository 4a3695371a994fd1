/*
 * Keeps trim regions as a table of running end positions over the boundaries connected to the root
 * property. AddBoundary grows the table while boundaries arrive one by one, and RebuildRegions
 * derives it again from the outer flags of boundaries already connected. The lookup, count and
 * validity methods read the table, so it has to match the order of the connected boundaries.
 * Control point calls are handed to the connected surface.
 */
#include "zudavi/geometry/zoztrimnurbssurface.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zoznurbssurface.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozTrimNurbsSurface)

ZozTrimNurbsSurface::ZozTrimNurbsSurface(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozTrimNurbsSurface::~ZozTrimNurbsSurface()
{
    mRegions.Clear();
}

void ZozTrimNurbsSurface::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mFlipNormals = false;
    mNewRegion = true;
    mRegions.Clear();
}

// Drops only the table of region ends; the connected boundaries are left to the parent's teardown.
void ZozTrimNurbsSurface::Destruct(bool recursive)
{
    mRegions.Clear();
    ParentClass::Destruct(recursive);
}

// Replaces the surface: every connected one is disconnected first, so GetNurbsSurface, which takes
// the first, finds the new one. Null leaves the object without a surface.
void ZozTrimNurbsSurface::SetNurbsSurface(const ZozNurbsSurface* surface)
{
    // Counts down because each disconnect shortens the list being indexed.
    for (int i = mRootProperty.GetSrcObjectCount<ZozNurbsSurface>() - 1; i >= 0; --i)
        mRootProperty.DisconnectSrcObject(mRootProperty.GetSrcObject<ZozNurbsSurface>(i));
    if (surface)
        mRootProperty.ConnectSrcObject(const_cast<ZozNurbsSurface*>(surface));
}

ZozNurbsSurface* ZozTrimNurbsSurface::GetNurbsSurface()
{
    return mRootProperty.GetSrcObject<ZozNurbsSurface>(0);
}

const ZozNurbsSurface* ZozTrimNurbsSurface::GetNurbsSurface() const
{
    return mRootProperty.GetSrcObject<ZozNurbsSurface>(0);
}

// Appends the boundary to the current region, or opens a region with it when mNewRegion is set.
// BeginTrimRegion only raises that flag, so a region without boundaries never enters the table.
bool ZozTrimNurbsSurface::AddBoundary(ZozBoundary* boundary)
{
    if (!boundary || !boundary->OuterFlag.IsValid())
        return false;
    // Connecting comes before any bookkeeping, so a refused connection leaves the flag and the
    // table as they were.
    if (!mRootProperty.ConnectSrcObject(boundary))
        return false;
    boundary->OuterFlag.Set(mNewRegion);
    if (mNewRegion) {
        // The new entry starts at the previous region's end and the increment below makes it count
        // this boundary. On an empty table -1 is added and becomes 0; after a region ending at 1,
        // a new one starts as 1 and becomes 2.
        int last = mRegions.GetCount() > 0 ? mRegions.GetLast() : -1;
        mRegions.Add(last);
        mNewRegion = false;
    }
    if (mRegions.GetCount() > 0)
        mRegions[mRegions.GetCount() - 1] += 1;
    return true;
}

ZozBoundary* ZozTrimNurbsSurface::GetBoundary(int index, int region)
{
    if (region < 0 || region >= mRegions.GetCount())
        return nullptr;
    // With regions of two and three boundaries the table is {1, 4}, so boundary 0 of region 1 is
    // source 1 + 1 + 0 = 2.
    return mRootProperty.GetSrcObject<ZozBoundary>(RegionStart(region) + index);
}

const ZozBoundary* ZozTrimNurbsSurface::GetBoundary(int index, int region) const
{
    if (region < 0 || region >= mRegions.GetCount())
        return nullptr;
    return mRootProperty.GetSrcObject<ZozBoundary>(RegionStart(region) + index);
}

// Returns -1 for a region outside the table. For the table {1, 4}, region 0 has 1 + 1 = 2
// boundaries and region 1 has 4 - 1 = 3.
int ZozTrimNurbsSurface::GetBoundaryCount(int region) const
{
    if (region < 0 || region >= mRegions.GetCount())
        return -1;
    if (region == 0)
        return mRegions[0] + 1;
    return mRegions[region] - mRegions[region - 1];
}

// Destroys the boundaries themselves instead of merely disconnecting them. The walk runs from the
// highest source index down, so removing one does not shift those still to be visited, and the
// table is cleared last because it supplies the ranges.
void ZozTrimNurbsSurface::ClearBoundaries()
{
    for (int r = mRegions.GetCount() - 1; r >= 0; --r)
        for (int i = mRegions[r]; i >= RegionStart(r); --i)
            if (ZozBoundary* boundary = mRootProperty.GetSrcObject<ZozBoundary>(i))
                boundary->Destroy();
    mRegions.Clear();
}

// Adds deep clones of the other's boundaries behind the regions already here; call ClearBoundaries
// first to replace them. Raising mNewRegion around each region keeps the grouping and makes a
// later AddBoundary start a region of its own.
void ZozTrimNurbsSurface::CopyBoundaries(const ZozTrimNurbsSurface& other)
{
    for (int r = 0; r < other.GetTrimRegionCount(); ++r) {
        mNewRegion = true;
        for (int i = 0; i < other.GetBoundaryCount(r); ++i) {
            const ZozBoundary* boundary = other.GetBoundary(i, r);
            ZozObject* copy = boundary ? boundary->Clone(eDeepClone) : nullptr;
            if (!copy)
                continue;
            // A clone that is not taken over has no place here, so it is destroyed.
            if (!copy->GetClassId().Is(ZozBoundary::ClassId) || !AddBoundary(static_cast<ZozBoundary*>(copy)))
                copy->Destroy();
        }
        mNewRegion = true;
    }
}

// Outer flags of true, false, true give {0}, then {1}, then {1, 2}: two boundaries in region 0 and
// one in region 1.
void ZozTrimNurbsSurface::RebuildRegions()
{
    mRegions.Clear();
    for (int i = 0; i < mRootProperty.GetSrcObjectCount<ZozBoundary>(); ++i) {
        ZozBoundary* boundary = mRootProperty.GetSrcObject<ZozBoundary>(i);
        if (!boundary->OuterFlag.IsValid())
            continue;
        // The first boundary opens the first region, whatever its flag said.
        if (mRegions.GetCount() == 0) {
            if (!boundary->OuterFlag.Get())
                boundary->OuterFlag.Set(true);
            mRegions.Add(i);
        } else if (boundary->OuterFlag.Get()) {
            mRegions.Add(mRegions.GetLast() + 1);
        } else {
            mRegions[mRegions.GetCount() - 1] += 1;
        }
    }
}

bool ZozTrimNurbsSurface::IsValid(int region, bool checkContinuity) const
{
    if (region < 0 || region >= mRegions.GetCount())
        return false;
    if (region == 0) {
        // The upper bound keeps the entry plus one, which GetBoundaryCount returns for region 0,
        // within a 32-bit int.
        if (mRegions[0] < 0 || mRegions[0] > 2147483646)
            return false;
    } else if (!(mRegions[region] - mRegions[region - 1] > 0)) {
        // An end not beyond the previous region's end would mean a region without boundaries.
        return false;
    }
    const ZozBoundary* outer = GetBoundary(0, region);
    if (!outer || !outer->IsCounterClockwise())
        return false;
    for (int i = 0; i < GetBoundaryCount(region); ++i) {
        const ZozBoundary* boundary = GetBoundary(i, region);
        if (!boundary || !boundary->IsValid(checkContinuity))
            return false;
    }
    return GetNurbsSurface() != nullptr;
}

// With no regions the loop has nothing to refuse and the result is true, without asking for a
// surface.
bool ZozTrimNurbsSurface::IsValid(bool checkContinuity) const
{
    for (int r = 0; r < mRegions.GetCount(); ++r)
        if (!IsValid(r, checkContinuity))
            return false;
    return true;
}

int ZozTrimNurbsSurface::GetControlPointsCount() const
{
    const ZozNurbsSurface* surface = GetNurbsSurface();
    return surface ? surface->GetControlPointsCount() : 0;
}

ZozVector4* ZozTrimNurbsSurface::GetControlPoints(ZozStatus* status) const
{
    // Cleared first, so an error left by an earlier call is not taken for this one's.
    if (status)
        status->Clear();
    const ZozNurbsSurface* surface = GetNurbsSurface();
    if (!surface) {
        if (status)
            status->SetCode(ZozStatus::eFailure);
        return nullptr;
    }
    return surface->GetControlPoints();
}

void ZozTrimNurbsSurface::SetControlPointAt(const ZozVector4& point, const ZozVector4& normal, int index, bool)
{
    if (ZozNurbsSurface* surface = GetNurbsSurface())
        surface->SetControlPointAt(point, normal, index, false);
}

ZozObject& ZozTrimNurbsSurface::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozTrimNurbsSurface& source = static_cast<const ZozTrimNurbsSurface&>(other);
    // Must run before mRegions is overwritten, since it finds the boundaries to destroy through
    // this object's own table.
    ClearBoundaries();
    ParentClass::Copy(other);
    mFlipNormals = source.mFlipNormals;
    mRegions = source.mRegions;
    mNewRegion = true;
    return *this;
}

} // namespace zudavi
