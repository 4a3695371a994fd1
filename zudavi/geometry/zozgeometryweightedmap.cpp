/*
 * Keeps a private copy of a weighted mapping on an object whose connections name the two
 * geometries it relates. SetValues is the one place where a mapping is created, and Copy goes
 * through it too, so two maps do not share one. The geometries are looked up through the
 * connections at each call.
 */
#include "zudavi/geometry/zozgeometryweightedmap.h"

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozGeometryWeightedMap)

ZozGeometryWeightedMap::ZozGeometryWeightedMap(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozGeometryWeightedMap::~ZozGeometryWeightedMap() = default;

void ZozGeometryWeightedMap::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mValues.reset();
}

void ZozGeometryWeightedMap::Destruct(bool recursive)
{
    mValues.reset();
    ParentClass::Destruct(recursive);
}

void ZozGeometryWeightedMap::SetValues(const ZozWeightedMapping* mapping)
{
    mValues.reset();
    if (!mapping)
        return;
    // The new mapping is sized from the given one's two element counts before the contents are
    // assigned.
    mValues = ZozMakeOwned<ZozWeightedMapping>(mapping->GetElementCount(ZozWeightedMapping::eSource),
                                               mapping->GetElementCount(ZozWeightedMapping::eDestination));
    *mValues = *mapping;
}

ZozGeometry* ZozGeometryWeightedMap::GetSourceGeometry() const
{
    return mRootProperty.GetSrcObject<ZozGeometry>(0);
}

ZozGeometry* ZozGeometryWeightedMap::GetDestinationGeometry() const
{
    return mRootProperty.GetDstObject<ZozGeometry>(0);
}

ZozObject& ZozGeometryWeightedMap::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ZozObject::Copy(other);
    SetValues(static_cast<const ZozGeometryWeightedMap&>(other).GetValues());
    return *this;
}

} // namespace zudavi
