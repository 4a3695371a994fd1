/*
 * Keeps a surface's orders, counts, types and knots in a ZozNurbsGrid, and its curves as nodes
 * connected to the root property. The control points are sized from the two counts, and the knots
 * are allocated right after, so the orders should be set first. Copying keeps to that sequence and
 * then connects clones of the source's curves.
 */
#include "zudavi/geometry/zoznurbssurface.h"

#include <cmath>

#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNurbsSurface)

namespace {

// Compares each starting knot with the next order knots: none may be smaller, and at most order of
// them, itself included, may lie within 1e-6. For order 3, 0 0 0 1 1 1 passes, while 0 0 0 0 1 1 1
// fails at the first knot with equal = 4. With no more knots than the order there is nothing to
// compare, and the answer is true.
bool KnotDirectionValid(const std::vector<double>& knots, int formula, unsigned int orderValue)
{
    // Signed and 64 bits wide, so that count - order can go below 0 instead of wrapping.
    const int64_t order = orderValue;
    const int64_t count = ZozNurbsGrid::Readable(formula, knots);
    if (count - order <= 0)
        return true;
    if (order <= 0)
        return false;
    for (int64_t i = 0; i < count - order; ++i) {
        int64_t equal = 1;
        for (int64_t m = 1; m <= order && i + m < count; ++m) {
            double d = knots[size_t(i + m)] - knots[size_t(i)];
            if (d < 0.0)
                return false;
            if (d < 1e-6)
                ++equal;
        }
        if (equal > order)
            return false;
    }
    return true;
}

} // namespace

ZozNurbsSurface::ZozNurbsSurface(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozNurbsSurface::~ZozNurbsSurface() = default;

void ZozNurbsSurface::Reset()
{
    mGrid.Reset();
    mFlipNormals = false;
}

void ZozNurbsSurface::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    Reset();
}

void ZozNurbsSurface::Destruct(bool recursive)
{
    Reset();
    ParentClass::Destruct(recursive);
}

void ZozNurbsSurface::SetOrder(unsigned int uOrder, unsigned int vOrder)
{
    if (!ZozNurbsGrid::Fits(mGrid.mUCount, mGrid.mUType, uOrder, mGrid.mVCount, mGrid.mVType, vOrder))
        return;
    mGrid.mUOrder = uOrder;
    mGrid.mVOrder = vOrder;
}

void ZozNurbsSurface::SetStep(int uStep, int vStep)
{
    mGrid.mUStep = uStep;
    mGrid.mVStep = vStep;
}

void ZozNurbsSurface::InitControlPoints(int uCount, EType uType, int vCount, EType vType)
{
    if (!ZozNurbsGrid::Fits(uCount, uType, mGrid.mUOrder, vCount, vType, mGrid.mVOrder))
        return;
    ZozGeometryBase::InitControlPoints(uCount * vCount);
    mGrid.mUCount = uCount;
    mGrid.mVCount = vCount;
    // The numbering here is 0 periodic, 1 closed, 2 open, the reverse of ZozNurbsCurve::EType, so
    // type values must not be passed between the two as plain integers.
    mGrid.mUType = uType;
    mGrid.mVType = vType;
    // Takes no arguments and works on the grid, so the counts and types are stored before it.
    mGrid.AllocateKnots();
}

int ZozNurbsSurface::GetUSpanCount() const
{
    return ZozNurbsGrid::SpanCount(mGrid.mUCount, mGrid.mUOrder, mGrid.mUType, GetControlPointsCount());
}

int ZozNurbsSurface::GetVSpanCount() const
{
    return ZozNurbsGrid::SpanCount(mGrid.mVCount, mGrid.mVOrder, mGrid.mVType, GetControlPointsCount());
}

int ZozNurbsSurface::GetCurveOnSurfaceCount() const
{
    return mRootProperty.GetSrcObjectCount<ZozNode>();
}

ZozNode* ZozNurbsSurface::GetCurveOnSurface(int index)
{
    return mRootProperty.GetSrcObject<ZozNode>(index);
}

const ZozNode* ZozNurbsSurface::GetCurveOnSurface(int index) const
{
    return mRootProperty.GetSrcObject<ZozNode>(index);
}

bool ZozNurbsSurface::AddCurveOnSurface(ZozNode* curve)
{
    if (!curve)
        return false;
    if (mRootProperty.IsConnectedSrcObject(curve))
        return true;
    return mRootProperty.ConnectSrcObject(curve);
}

bool ZozNurbsSurface::RemoveCurveOnSurface(ZozNode* curve)
{
    return curve && mRootProperty.DisconnectSrcObject(curve);
}

bool ZozNurbsSurface::IsRational() const
{
    const ZozVector4* points = mControlPoints.GetArray();
    // Written as a negated <= because a comparison with NaN is false: a NaN weight makes the
    // surface rational, as does 1.1, while 1.0000001 does not.
    for (int i = 0; i < mControlPoints.GetCount(); ++i)
        if (!(std::fabs(points[i][3] - 1.0) <= 1e-6))
            return true;
    return false;
}

bool ZozNurbsSurface::IsValidKnots() const
{
    if (mGrid.mUKnots.empty() || mGrid.mVKnots.empty())
        return false;
    return KnotDirectionValid(mGrid.mUKnots, mGrid.GetUKnotCount(), mGrid.mUOrder) &&
           KnotDirectionValid(mGrid.mVKnots, mGrid.GetVKnotCount(), mGrid.mVOrder);
}

ZozObject& ZozNurbsSurface::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozNurbsSurface& source = static_cast<const ZozNurbsSurface&>(other);
    const ZozNurbsGrid& from = source.mGrid;
    Reset();
    mGrid.mApplyFlipUV = from.mApplyFlipUV;
    mGrid.mApplyFlipLinks = from.mApplyFlipLinks;
    mGrid.mSurfaceMode = from.mSurfaceMode;
    mGrid.mUOrder = from.mUOrder;
    mGrid.mVOrder = from.mVOrder;
    mGrid.mUStep = from.mUStep;
    mGrid.mVStep = from.mVStep;
    // Needs the orders set above, both for the range check and for the knots.
    InitControlPoints(from.mUCount, EType(from.mUType), from.mVCount, EType(from.mVType));
    // Both sizes bound the loops, since the source's vectors may have been allocated for other
    // orders.
    if (!from.mUKnots.empty() && !from.mVKnots.empty()) {
        for (size_t i = 0; i < mGrid.mUKnots.size() && i < from.mUKnots.size(); ++i)
            mGrid.mUKnots[i] = from.mUKnots[i];
        for (size_t i = 0; i < mGrid.mVKnots.size() && i < from.mVKnots.size(); ++i)
            mGrid.mVKnots[i] = from.mVKnots[i];
    }
    mFlipNormals = source.mFlipNormals;
    // Backwards, so that a disconnection can't shift the entries still to be visited.
    for (int i = GetCurveOnSurfaceCount() - 1; i >= 0; --i)
        mRootProperty.DisconnectSrcObject(GetCurveOnSurface(i));
    for (int i = 0; i < source.GetCurveOnSurfaceCount(); ++i) {
        const ZozNode* curve = source.GetCurveOnSurface(i);
        // The curves are cloned rather than shared, so the two surfaces don't hold the same nodes.
        // Clone returns a plain ZozObject, hence the class check before connecting.
        ZozObject* copy = curve ? curve->Clone(eDeepClone) : nullptr;
        if (copy && copy->GetClassId().Is(ZozNode::ClassId) && !mRootProperty.IsConnectedSrcObject(copy))
            mRootProperty.ConnectSrcObject(copy);
    }
    ParentClass::Copy(other);
    return *this;
}

} // namespace zudavi
