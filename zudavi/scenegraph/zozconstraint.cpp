/*
 * Supplies base behaviour for constraints: shared properties, neutral answers to the type and
 * object queries, and helpers for references and per-source weights. A reference is a connection
 * on a property, while a source's weight sits in a separate property on the constraint. Creation
 * and lookup of that property both take its name from GetWeightPropertyName, which keeps them
 * matched.
 */
#include "zudavi/scenegraph/zozconstraint.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraint)

const char* ZozConstraint::sActive = "Active";
const char* ZozConstraint::sLock = "Lock";
const char* ZozConstraint::sWeight = "Weight";
const char* ZozConstraint::sWeightSuffix = ".Weight";
const double ZozConstraint::sDefaultWeight = 100.0;

ZozConstraint::ZozConstraint(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozConstraint::~ZozConstraint() = default;

void ZozConstraint::ConstructProperties(bool forceSet)
{
    ZozObject::ConstructProperties(forceSet);
    Active.StaticInit(this, sActive, ZozBoolDT, true, forceSet);
    Lock.StaticInit(this, sLock, ZozBoolDT, false, forceSet);
    Weight.StaticInit(this, sWeight, ZozWeightDT, sDefaultWeight, forceSet, ZozPropertyFlags::eAnimatable);
}

ZozConstraint::EType ZozConstraint::GetConstraintType() const
{
    return eUnknown;
}

ZozObject* ZozConstraint::GetConstrainedObject() const
{
    return nullptr;
}

int ZozConstraint::GetConstraintSourceCount() const
{
    return 0;
}

ZozObject* ZozConstraint::GetConstraintSource(int /*index*/) const
{
    return nullptr;
}

ZozProperty ZozConstraint::FindOwnProperty(const char* name) const
{
    return ZozProperty(mRootProperty.GetPropertyHandle().Find(name, true));
}

// A null source or a missing weight property gives 100.0, so the result alone doesn't show whether
// a weight was stored.
double ZozConstraint::GetSourceWeight(const ZozObject* source) const
{
    if (!source)
        return sDefaultWeight;
    ZozProperty property = FindOwnProperty(GetWeightPropertyName(source).Buffer());
    return property.IsValid() ? property.Get<double>() : sDefaultWeight;
}

bool ZozConstraint::SetSingleReference(ZozProperty& property, ZozObject* object)
{
    // Asked before anything is disconnected, so a refusal leaves the old reference in place.
    if (!property.NotifySetRequest())
        return false;
    // Emptying the property first puts the new object at index 0, where GetSingleReference reads
    // it.
    property.DisconnectAllSrcObject();
    if (!property.ConnectSrcObject(object))
        return false;
    property.SetValueInheritType(ZozPropertyFlags::eOverridden);
    return property.NotifySet();
}

ZozObject* ZozConstraint::GetSingleReference(const ZozProperty& property)
{
    if (!property.NotifyGet())
        return nullptr;
    return property.GetSrcObject(0);
}

bool ZozConstraint::AddSourceTo(ZozProperty& sources, ZozObject* source, double weight)
{
    if (!source)
        return false;
    sources.ConnectSrcObject(source);
    CreateWeightPropertyForSourceObject(this, source, weight);
    return true;
}

ZozObject* ZozConstraint::GetSourceAt(const ZozProperty& sources, int index)
{
    // With two sources, indexes 0 and 1 are valid and 2 gives null.
    if (index < 0 || index >= sources.GetSrcObjectCount())
        return nullptr;
    return sources.GetSrcObject(index);
}

ZozString GetWeightPropertyName(const ZozObject* source)
{
    // A source named "Hand" gives "Hand.Weight"; a null source gives just ".Weight".
    ZozString name(source ? source->GetName() : "");
    name += ZozConstraint::sWeightSuffix;
    return name;
}

void CreateWeightPropertyForSourceObject(ZozObject* constraint, const ZozObject* source, double weight)
{
    // The constraint holds the property and the source names it, so nothing is created unless both
    // are given.
    if (!constraint || !source)
        return;
    ZozProperty property =
        ZozProperty::Create(constraint, ZozDoubleDT, GetWeightPropertyName(source).Buffer(), "", true);
    if (!property.IsValid())
        return;
    property.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    property.Set(weight);
}

} // namespace zudavi
