/*
 * Stores the data of a parent constraint: one constrained object, a list of sources, per-axis
 * switches, and a translation and a rotation offset for each added source. The offsets aren't
 * members but properties on the constraint, named after the source and made by
 * AddConstraintSource. The public offset methods pick a suffix and hand over to GetOffsetProperty,
 * GetOffset or SetOffset, which find the property by that name.
 */
#include "zudavi/scenegraph/zozconstraintparent.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintParent)

const char* ZozConstraintParent::sConstrainedObject = "Constrained object (Child)";
const char* ZozConstraintParent::sSource = "Source (Parent)";
const char* ZozConstraintParent::sTranslationOffsetSuffix = ".Offset T";
const char* ZozConstraintParent::sRotationOffsetSuffix = ".Offset R";

ZozConstraintParent::ZozConstraintParent(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintParent::~ZozConstraintParent() = default;

void ZozConstraintParent::ConstructProperties(bool forceSet)
{
    ZozConstraint::ConstructProperties(forceSet);
    ConstrainedObject.StaticInit(this, sConstrainedObject, ZozReferenceObjectDT, nullptr, forceSet);
    ConstraintSources.StaticInit(this, sSource, ZozReferenceObjectDT, nullptr, forceSet);
    AffectTranslationX.StaticInit(this, "AffectTranslationX", ZozBoolDT, true, forceSet);
    AffectTranslationY.StaticInit(this, "AffectTranslationY", ZozBoolDT, true, forceSet);
    AffectTranslationZ.StaticInit(this, "AffectTranslationZ", ZozBoolDT, true, forceSet);
    AffectRotationX.StaticInit(this, "AffectRotationX", ZozBoolDT, true, forceSet);
    AffectRotationY.StaticInit(this, "AffectRotationY", ZozBoolDT, true, forceSet);
    AffectRotationZ.StaticInit(this, "AffectRotationZ", ZozBoolDT, true, forceSet);
    // Scaling starts switched off on all three axes, while translation and rotation start switched
    // on.
    AffectScalingX.StaticInit(this, "AffectScalingX", ZozBoolDT, false, forceSet);
    AffectScalingY.StaticInit(this, "AffectScalingY", ZozBoolDT, false, forceSet);
    AffectScalingZ.StaticInit(this, "AffectScalingZ", ZozBoolDT, false, forceSet);
}

ZozObject* ZozConstraintParent::GetConstrainedObject() const
{
    return GetSingleReference(ConstrainedObject);
}

int ZozConstraintParent::GetConstraintSourceCount() const
{
    return ConstraintSources.GetSrcObjectCount();
}

ZozObject* ZozConstraintParent::GetConstraintSource(int index) const
{
    return GetSourceAt(ConstraintSources, index);
}

bool ZozConstraintParent::SetConstrainedObject(ZozObject* object)
{
    return SetSingleReference(ConstrainedObject, object);
}

void ZozConstraintParent::AddConstraintSource(ZozObject* source, double weight)
{
    // This check has to come before the loop, which dereferences source to read its name.
    if (!AddSourceTo(ConstraintSources, source, weight))
        return;
    // Both offsets are translations in the file, the rotation offset too.
    const char* suffixes[] = {sTranslationOffsetSuffix, sRotationOffsetSuffix};
    for (const char* suffix : suffixes) {
        // For a source named "Hips" the two passes make "Hips.Offset T" and "Hips.Offset R".
        // GetOffsetProperty builds the same names, so the two places must change together.
        ZozString name(source->GetName());
        name += suffix;
        ZozProperty offset = ZozProperty::Create(this, ZozTranslationDT, name.Buffer(), "", true);
        offset.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    }
    // The setters look the properties up by name, so they have to run after the loop. They
    // overwrite offsets already stored under these names, so custom offsets must be set after the
    // source is added.
    SetTranslationOffset(source, ZozVector4(0.0, 0.0, 0.0));
    // This call is virtual, so an override in a derived class runs here too. The w of 1.0 isn't
    // stored.
    SetRotationOffset(source, ZozVector4(0.0, 0.0, 0.0, 1.0));
}

// The lookup uses the source's current name alone: it doesn't check that source is connected, and
// two sources with the same name lead to the same property.
ZozProperty ZozConstraintParent::GetOffsetProperty(const ZozObject* source, const char* suffix) const
{
    if (!source)
        return ZozProperty();
    ZozString name(source->GetName());
    name += suffix;
    return FindOwnProperty(name.Buffer());
}

ZozVector4 ZozConstraintParent::GetOffset(const ZozObject* source, const char* suffix) const
{
    ZozProperty property = GetOffsetProperty(source, suffix);
    // A missing offset reads the same as a stored zero offset. Callers that must tell them apart
    // can test the property itself for validity.
    if (!property.IsValid())
        return ZozVector4(0.0, 0.0, 0.0, 1.0);
    ZozDouble3 value = property.Get<ZozDouble3>();
    // The property holds three numbers, so w is filled in: a stored (2, 3, 4) comes back as (2, 3,
    // 4, 1).
    return ZozVector4(value[0], value[1], value[2], 1.0);
}

void ZozConstraintParent::SetOffset(const ZozObject* source, const char* suffix, const ZozVector4& offset)
{
    ZozProperty property = GetOffsetProperty(source, suffix);
    // A missing property isn't created here; that is left to AddConstraintSource. The w of offset
    // is dropped, so writing (2, 3, 4, 0) reads back as (2, 3, 4, 1).
    if (property.IsValid())
        property.Set(ZozDouble3(offset[0], offset[1], offset[2]));
}

ZozProperty ZozConstraintParent::GetTranslationOffsetProperty(const ZozObject* source) const
{
    return GetOffsetProperty(source, sTranslationOffsetSuffix);
}

ZozProperty ZozConstraintParent::GetRotationOffsetProperty(const ZozObject* source) const
{
    return GetOffsetProperty(source, sRotationOffsetSuffix);
}

ZozVector4 ZozConstraintParent::GetTranslationOffset(const ZozObject* source) const
{
    return GetOffset(source, sTranslationOffsetSuffix);
}

ZozVector4 ZozConstraintParent::GetRotationOffset(const ZozObject* source) const
{
    return GetOffset(source, sRotationOffsetSuffix);
}

void ZozConstraintParent::SetTranslationOffset(const ZozObject* source, const ZozVector4& offset)
{
    SetOffset(source, sTranslationOffsetSuffix, offset);
}

void ZozConstraintParent::SetRotationOffset(const ZozObject* source, const ZozVector4& offset)
{
    SetOffset(source, sRotationOffsetSuffix, offset);
}

} // namespace zudavi
