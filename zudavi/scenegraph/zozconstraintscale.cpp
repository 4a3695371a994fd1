/*
 * Stores the data of a scale constraint: one constrained object, a list of weighted sources,
 * per-axis switches and an animatable scaling offset. Reads and writes of the objects go through
 * the base class helpers, on the members that ConstructProperties has bound to their named
 * properties. No scale is worked out here.
 */
#include "zudavi/scenegraph/zozconstraintscale.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintScale)

const char* ZozConstraintScale::sConstrainedObject = "Constrained Object";
const char* ZozConstraintScale::sSource = "Source";
const char* ZozConstraintScale::sScaling = "Scaling";

ZozConstraintScale::ZozConstraintScale(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintScale::~ZozConstraintScale() = default;

void ZozConstraintScale::ConstructProperties(bool forceSet)
{
    ZozConstraint::ConstructProperties(forceSet);
    ConstrainedObject.StaticInit(this, sConstrainedObject, ZozReferenceObjectDT, nullptr, forceSet);
    ConstraintSources.StaticInit(this, sSource, ZozReferenceObjectDT, nullptr, forceSet);
    AffectX.StaticInit(this, "AffectX", ZozBoolDT, true, forceSet);
    AffectY.StaticInit(this, "AffectY", ZozBoolDT, true, forceSet);
    AffectZ.StaticInit(this, "AffectZ", ZozBoolDT, true, forceSet);
    // Zero for every kind, scaling included: the value is an offset, not a factor.
    Scaling.StaticInit(this, sScaling, ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), forceSet,
                       ZozPropertyFlags::eAnimatable);
}

ZozObject* ZozConstraintScale::GetConstrainedObject() const
{
    // Null covers two cases: nothing is connected, or the get notification refused the read.
    return GetSingleReference(ConstrainedObject);
}

int ZozConstraintScale::GetConstraintSourceCount() const
{
    return ConstraintSources.GetSrcObjectCount();
}

ZozObject* ZozConstraintScale::GetConstraintSource(int index) const
{
    return GetSourceAt(ConstraintSources, index);
}

bool ZozConstraintScale::SetConstrainedObject(ZozObject* object)
{
    // At most one object is meant to be held here, so a new one takes the place of the old;
    // sources, by contrast, add up.
    return SetSingleReference(ConstrainedObject, object);
}

void ZozConstraintScale::AddConstraintSource(ZozObject* source, double weight)
{
    // The helper's result is dropped, so a null source passes without any signal to the caller.
    AddSourceTo(ConstraintSources, source, weight);
}

} // namespace zudavi
