/*
 * Stores the data of a rotation constraint: one constrained object, a list of weighted sources,
 * per-axis switches and an animatable rotation offset. ConstructProperties ties the members to
 * their named properties, and the accessors then go through those members. The blending of the
 * sources isn't done here.
 */
#include "zudavi/scenegraph/zozconstraintrotation.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintRotation)

const char* ZozConstraintRotation::sConstrainedObject = "Constrained Object";
const char* ZozConstraintRotation::sSource = "Source";
const char* ZozConstraintRotation::sRotation = "Rotation";

ZozConstraintRotation::ZozConstraintRotation(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintRotation::~ZozConstraintRotation() = default;

void ZozConstraintRotation::ConstructProperties(bool forceSet)
{
    ZozConstraint::ConstructProperties(forceSet);
    ConstrainedObject.StaticInit(this, sConstrainedObject, ZozReferenceObjectDT, nullptr, forceSet);
    ConstraintSources.StaticInit(this, sSource, ZozReferenceObjectDT, nullptr, forceSet);
    // All three axes start switched on, so a new constraint leaves no axis out by default.
    AffectX.StaticInit(this, "AffectX", ZozBoolDT, true, forceSet);
    AffectY.StaticInit(this, "AffectY", ZozBoolDT, true, forceSet);
    AffectZ.StaticInit(this, "AffectZ", ZozBoolDT, true, forceSet);
    // Zero for every kind, scaling included: the value is an offset, not a factor.
    Rotation.StaticInit(this, sRotation, ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), forceSet,
                        ZozPropertyFlags::eAnimatable);
}

ZozObject* ZozConstraintRotation::GetConstrainedObject() const
{
    return GetSingleReference(ConstrainedObject);
}

int ZozConstraintRotation::GetConstraintSourceCount() const
{
    return ConstraintSources.GetSrcObjectCount();
}

ZozObject* ZozConstraintRotation::GetConstraintSource(int index) const
{
    // An index outside 0 to GetConstraintSourceCount() - 1 gives null and not an error.
    return GetSourceAt(ConstraintSources, index);
}

bool ZozConstraintRotation::SetConstrainedObject(ZozObject* object)
{
    return SetSingleReference(ConstrainedObject, object);
}

void ZozConstraintRotation::AddConstraintSource(ZozObject* source, double weight)
{
    // The helper both connects the source and stores its weight, so a source connected to the
    // property directly has no weight property of its own making and may read as the default 100.
    AddSourceTo(ConstraintSources, source, weight);
}

} // namespace zudavi
