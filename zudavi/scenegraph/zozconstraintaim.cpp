/*
 * Stores the data of an aim constraint: the constrained object, a list of aim targets, one up
 * object, and the vectors and per-axis switches that go with them. ConstructProperties binds the
 * members to their named properties, and the other methods then work through those members with
 * the base class helpers. No orientation is computed here.
 */
#include "zudavi/scenegraph/zozconstraintaim.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintAim)

const char* ZozConstraintAim::sConstrainedObject = "Constrained Object";
// The name is singular, yet the property takes several targets, which GetConstraintSource reads by
// index.
const char* ZozConstraintAim::sAimAtObject = "Aim At Object";
const char* ZozConstraintAim::sWorldUpObject = "World Up Object";

ZozConstraintAim::ZozConstraintAim(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintAim::~ZozConstraintAim() = default;

void ZozConstraintAim::ConstructProperties(bool forceSet)
{
    ZozConstraint::ConstructProperties(forceSet);
    const ZozPropertyFlags::EFlags animatable = ZozPropertyFlags::eAnimatable;
    ConstrainedObject.StaticInit(this, sConstrainedObject, ZozReferenceObjectDT, nullptr, forceSet);
    AimAtObjects.StaticInit(this, sAimAtObject, ZozReferenceObjectDT, nullptr, forceSet);
    WorldUpObject.StaticInit(this, sWorldUpObject, ZozReferenceObjectDT, nullptr, forceSet);
    // The default 4 is stored as a plain integer, and no code here acts on it.
    WorldUpType.StaticInit(this, "WorldUpType", ZozEnumDT, 4, forceSet);
    RotationOffset.StaticInit(this, "RotationOffset", ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), forceSet, animatable);
    WorldUpVector.StaticInit(this, "WorldUpVector", ZozDouble3DT, ZozDouble3(0.0, 1.0, 0.0), forceSet, animatable);
    UpVector.StaticInit(this, "UpVector", ZozDouble3DT, ZozDouble3(0.0, 1.0, 0.0), forceSet, animatable);
    // By default the aim axis is +X and both up vectors are +Y, so aim and up start out
    // perpendicular.
    AimVector.StaticInit(this, "AimVector", ZozDouble3DT, ZozDouble3(1.0, 0.0, 0.0), forceSet, animatable);
    AffectX.StaticInit(this, "AffectX", ZozBoolDT, true, forceSet);
    AffectY.StaticInit(this, "AffectY", ZozBoolDT, true, forceSet);
    AffectZ.StaticInit(this, "AffectZ", ZozBoolDT, true, forceSet);
}

ZozObject* ZozConstraintAim::GetConstrainedObject() const
{
    return GetSingleReference(ConstrainedObject);
}

int ZozConstraintAim::GetConstraintSourceCount() const
{
    return AimAtObjects.GetSrcObjectCount();
}

ZozObject* ZozConstraintAim::GetConstraintSource(int index) const
{
    return GetSourceAt(AimAtObjects, index);
}

bool ZozConstraintAim::SetConstrainedObject(ZozObject* object)
{
    return SetSingleReference(ConstrainedObject, object);
}

void ZozConstraintAim::AddConstraintSource(ZozObject* source, double weight)
{
    AddSourceTo(AimAtObjects, source, weight);
}

bool ZozConstraintAim::SetWorldUpObject(ZozObject* object)
{
    // A false result doesn't prove that the former up object is still there: when the connection
    // fails, the property is left empty.
    return SetSingleReference(WorldUpObject, object);
}

ZozObject* ZozConstraintAim::GetWorldUpObject() const
{
    // Null can also mean that the get notification refused the read, not just that no object is
    // set.
    return GetSingleReference(WorldUpObject);
}

} // namespace zudavi
