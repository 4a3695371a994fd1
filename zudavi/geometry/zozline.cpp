/*
 * Keeps a line as two index lists over the control points of its geometry. The point list holds
 * control point indices in drawing order, and the end point list holds positions in the point
 * list, not control point indices. Control points must therefore exist before indices to them are
 * set, and indices before end points. Construct and Destruct both go through Reset, which empties
 * all of it.
 */
#include "zudavi/geometry/zozline.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLine)

const char* ZozLine::sRenderable = "Renderable";

ZozLine::ZozLine(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozLine::~ZozLine()
{
    mPointArray.Clear();
    mEndPointArray.Clear();
}

void ZozLine::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    Renderable.StaticInit(this, sRenderable, ZozBoolDT, false, forceSet);
}

void ZozLine::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    Reset();
}

void ZozLine::Destruct(bool recursive)
{
    Reset();
    ParentClass::Destruct(recursive);
}

void ZozLine::Reset()
{
    mControlPoints.Clear();
    mPointArray.Clear();
    mEndPointArray.Clear();
    ClearLayers();
}

void ZozLine::SetIndexArraySize(int size)
{
    if (size < 0)
        return;
    int old = mPointArray.GetCount();
    if (!mPointArray.Resize(size)) {
        mPointArray.Clear();
        return;
    }
    // Slots gained by growing are set to control point 0: going from 2 to 5 entries writes
    // positions 2, 3 and 4.
    for (int i = old; i < size; ++i)
        mPointArray[i] = 0;
}

bool ZozLine::EndPointFits(int position) const
{
    int count = mEndPointArray.GetCount();
    // Comparing with the last entry alone keeps the list strictly ascending and free of
    // duplicates. After end point 4, position 5 fits, while 4 and 3 are refused.
    return count == 0 || mEndPointArray[count - 1] < position;
}

bool ZozLine::SetPointIndexAt(int controlPointIndex, int position, bool asEndPoint)
{
    if (position < 0 || controlPointIndex < 0 || position >= mPointArray.GetCount() ||
        controlPointIndex >= GetControlPointsCount())
        return false;
    mPointArray[position] = controlPointIndex;
    if (!asEndPoint)
        return true;
    // The index is already stored by now, so false here means that only the end point was refused.
    // AddPointIndex behaves the same way and keeps the appended index.
    if (!EndPointFits(position))
        return false;
    return mEndPointArray.Add(position) >= 0;
}

bool ZozLine::AddPointIndex(int controlPointIndex, bool asEndPoint)
{
    if (controlPointIndex < 0 || controlPointIndex >= GetControlPointsCount())
        return false;
    if (mPointArray.Add(controlPointIndex) < 0)
        return false;
    if (!asEndPoint)
        return true;
    int position = mPointArray.GetCount() - 1;
    if (!EndPointFits(position))
        return false;
    return mEndPointArray.Add(position) >= 0;
}

int ZozLine::GetPointIndexAt(int position) const
{
    if (position < 0 || position >= mPointArray.GetCount())
        return -1;
    return mPointArray[position];
}

bool ZozLine::AddEndPoint(int position)
{
    if (position < 0 || position >= mPointArray.GetCount() || !EndPointFits(position))
        return false;
    return mEndPointArray.Add(position) >= 0;
}

int ZozLine::GetEndPointAt(int index) const
{
    if (index < 0 || index >= mEndPointArray.GetCount())
        return -1;
    // With point indices 7, 8, 9 and one end point at position 2, this returns 2, and
    // GetPointIndexAt(2) then gives control point 9.
    return mEndPointArray[index];
}

ZozObject& ZozLine::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    const ZozLine& source = static_cast<const ZozLine&>(other);
    mPointArray = source.mPointArray;
    mEndPointArray = source.mEndPointArray;
    return *this;
}

} // namespace zudavi
