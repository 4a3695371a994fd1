/*
 * Keeps a NURBS surface's orders, counts and types in step with its knot and multiplicity vectors.
 * Both setters that affect knot counts ask Fits first, so a refused call changes nothing.
 * InitControlPoints sizes the knots from the orders stored at that moment, so SetOrder belongs
 * before it. Copy follows the same order before filling in values.
 */
#include "zudavi/geometry/zoznurbs.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNurbs)

ZozNurbs::ZozNurbs(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozNurbs::~ZozNurbs() = default;

void ZozNurbs::Reset()
{
    mGrid.Reset();
    mUMultiplicity.clear();
    mVMultiplicity.clear();
}

void ZozNurbs::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    Reset();
}

void ZozNurbs::Destruct(bool recursive)
{
    Reset();
    ParentClass::Destruct(recursive);
}

void ZozNurbs::SetOrder(unsigned int uOrder, unsigned int vOrder)
{
    if (!ZozNurbsGrid::Fits(mGrid.mUCount, mGrid.mUType, uOrder, mGrid.mVCount, mGrid.mVType, vOrder))
        return;
    mGrid.mUOrder = uOrder;
    mGrid.mVOrder = vOrder;
}

void ZozNurbs::SetStep(int uStep, int vStep)
{
    mGrid.mUStep = uStep;
    mGrid.mVStep = vStep;
}

void ZozNurbs::InitControlPoints(int uCount, EType uType, int vCount, EType vType)
{
    if (!ZozNurbsGrid::Fits(uCount, uType, mGrid.mUOrder, vCount, vType, mGrid.mVOrder))
        return;
    ZozGeometryBase::InitControlPoints(uCount * vCount);
    mGrid.mUCount = uCount;
    mGrid.mVCount = vCount;
    mGrid.mUType = uType;
    mGrid.mVType = vType;
    mGrid.AllocateKnots();
    mUMultiplicity.assign(size_t(uCount), 1);
    mVMultiplicity.assign(size_t(vCount), 1);
}

// Gives -1 without control points. With 6 points of order 4, an open direction has 3 spans and a
// closed one 4.
int ZozNurbs::GetUSpanCount() const
{
    return ZozNurbsGrid::SpanCount(mGrid.mUCount, mGrid.mUOrder, mGrid.mUType, GetControlPointsCount());
}

int ZozNurbs::GetVSpanCount() const
{
    return ZozNurbsGrid::SpanCount(mGrid.mVCount, mGrid.mVOrder, mGrid.mVType, GetControlPointsCount());
}

ZozObject& ZozNurbs::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozNurbs& source = static_cast<const ZozNurbs&>(other);
    const ZozNurbsGrid& from = source.mGrid;
    Reset();
    mGrid.mApplyFlipUV = from.mApplyFlipUV;
    mGrid.mApplyFlipLinks = from.mApplyFlipLinks;
    mGrid.mSurfaceMode = from.mSurfaceMode;
    mGrid.mUOrder = from.mUOrder;
    mGrid.mVOrder = from.mVOrder;
    mGrid.mUStep = from.mUStep;
    mGrid.mVStep = from.mVStep;
    // Needs the orders copied above: an open direction with 4 points and order 4 gets 8 knots, but
    // only 4 if the order were still 0 from Reset.
    InitControlPoints(from.mUCount, EType(from.mUType), from.mVCount, EType(from.mVType));
    // The source's vectors hold what its writer put there; no more than both sides hold is copied.
    auto copy = [](auto& to, const auto& values) {
        for (size_t i = 0; i < to.size() && i < values.size(); ++i)
            to[i] = values[i];
    };
    copy(mGrid.mUKnots, from.mUKnots);
    copy(mGrid.mVKnots, from.mVKnots);
    copy(mUMultiplicity, source.mUMultiplicity);
    copy(mVMultiplicity, source.mVMultiplicity);
    // Runs last so that InitControlPoints can't undo what the base class copies.
    ParentClass::Copy(other);
    return *this;
}

} // namespace zudavi
