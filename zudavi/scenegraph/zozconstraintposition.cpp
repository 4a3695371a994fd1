/*
 * Stores the data of a position constraint: one constrained object, a list of weighted sources,
 * per-axis switches and an animatable translation offset. Sources are held as connections on
 * ConstraintSources, while their weights are separate properties on the constraint, so the two can
 * come apart when a source is removed.
 */
#include "zudavi/scenegraph/zozconstraintposition.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintPosition)

const char* ZozConstraintPosition::sConstrainedObject = "Constrained Object";
const char* ZozConstraintPosition::sSource = "Source";
const char* ZozConstraintPosition::sTranslation = "Translation";

ZozConstraintPosition::ZozConstraintPosition(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintPosition::~ZozConstraintPosition() = default;

void ZozConstraintPosition::ConstructProperties(bool forceSet)
{
    ZozConstraint::ConstructProperties(forceSet);
    ConstrainedObject.StaticInit(this, sConstrainedObject, ZozReferenceObjectDT, nullptr, forceSet);
    ConstraintSources.StaticInit(this, sSource, ZozReferenceObjectDT, nullptr, forceSet);
    AffectX.StaticInit(this, "AffectX", ZozBoolDT, true, forceSet);
    AffectY.StaticInit(this, "AffectY", ZozBoolDT, true, forceSet);
    AffectZ.StaticInit(this, "AffectZ", ZozBoolDT, true, forceSet);
    // Zero for every kind, scaling included: the value is an offset, not a factor.
    Translation.StaticInit(this, sTranslation, ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), forceSet,
                           ZozPropertyFlags::eAnimatable);
}

ZozObject* ZozConstraintPosition::GetConstrainedObject() const
{
    return GetSingleReference(ConstrainedObject);
}

int ZozConstraintPosition::GetConstraintSourceCount() const
{
    // Counts connections and not weight properties, so a removed source drops out although its
    // weight property remains.
    return ConstraintSources.GetSrcObjectCount();
}

ZozObject* ZozConstraintPosition::GetConstraintSource(int index) const
{
    return GetSourceAt(ConstraintSources, index);
}

bool ZozConstraintPosition::SetConstrainedObject(ZozObject* object)
{
    // Replaces the reference instead of adding a second one; a failed connection returns false and
    // leaves it empty.
    return SetSingleReference(ConstrainedObject, object);
}

void ZozConstraintPosition::AddConstraintSource(ZozObject* source, double weight)
{
    AddSourceTo(ConstraintSources, source, weight);
}

// The old weight can still be read after removal, because GetSourceWeight goes by property name
// and not by connection: a source added with weight 50 still reports 50.
bool ZozConstraintPosition::RemoveConstraintSource(ZozObject* source)
{
    if (!source)
        return false;
    // The weight property stays, and a stranger counts as removed.
    ConstraintSources.DisconnectSrcObject(source);
    return true;
}

} // namespace zudavi
