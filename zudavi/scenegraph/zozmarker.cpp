/*
 * Gives a marker attribute one of four types and keeps the values that belong to a type as named
 * dynamic properties. ConstructProperties declares the fixed properties and starts at the standard
 * type; SetType then destroys the old type's properties and creates the new type's from two small
 * tables. The GetDefault and SetDefault pairs for those values go through GetTyped and SetTyped,
 * which compare mType before looking a property up by name. The getters that return a ZozProperty
 * search by name alone, so they can find a property that the current type does not use.
 */
#include "zudavi/scenegraph/zozmarker.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozMarker)

const char* Occlusion = "Occlusion";
const char* IKReachTranslation = "IK Reach Translation";
const char* IKReachRotation = "IK Reach Rotation";
const char* IKPull = "IK Pull";
const char* IKPullHips = "IK Pull Hips";

namespace {

const ZozDouble3 kMarkerRed(1.0, 0.0, 0.0);

// One row of a type's table. Both fields hold addresses of globals, so building the table reads
// neither the name nor the data type; SetType follows them at the time of use.
struct MarkerTypedProperty
{
    const char* const* mName;
    const ZozDataType* mType;
};

// In creation and destruction order.
const MarkerTypedProperty kMarkerIKProperties[] = {
    {&IKReachTranslation, &ZozIKReachTranslationDT},
    {&IKReachRotation, &ZozIKReachRotationDT},
    {&IKPull, &ZozDoubleDT},
    {&IKPullHips, &ZozDoubleDT},
};
const MarkerTypedProperty kMarkerOpticalProperties[] = {{&Occlusion, &ZozOcclusionDT}};

struct MarkerTypedSet
{
    const MarkerTypedProperty* mFirst;
    int mCount;
};

// Each count must equal the length of its table, because SetType loops by count. Standard markers
// and FK effectors get a null pointer with count 0, so the loops never touch the pointer.
MarkerTypedSet MarkerPropertiesOf(ZozMarker::EType type)
{
    if (type == ZozMarker::eEffectorIK)
        return {kMarkerIKProperties, 4};
    if (type == ZozMarker::eOptical)
        return {kMarkerOpticalProperties, 1};
    return {nullptr, 0};
}

} // namespace

ZozMarker::ZozMarker(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozMarker::~ZozMarker() = default;

void ZozMarker::ConstructProperties(bool forceSet)
{
    ZozNodeAttribute::ConstructProperties(forceSet);
    Look.StaticInit(this, "Look", ZozEnumDT, eCube, forceSet);
    // Labels are added only while the enum has none, so a repeated call does not double them.
    // Their order must follow ELook: eCapsule is 4 and "Capsule" is the fifth label.
    if (Look.GetEnumCount() == 0) {
        const char* const labels[] = {"Cube", "Hard Cross", "Light Cross", "Sphere", "Capsule",
                                      "Box",  "Bone",       "Circle",      "Square", "Stick"};
        for (const char* label : labels)
            Look.AddEnumValue(label);
    }
    DrawLink.StaticInit(this, "DrawLink", ZozBoolDT, true, forceSet);
    Size.StaticInit(this, "Size", ZozDoubleDT, 100.0, forceSet);
    ShowLabel.StaticInit(this, "ShowLabel", ZozBoolDT, false, forceSet);
    IKPivot.StaticInit(this, "IKPivot", ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), forceSet);
    // Red on every declaration, the class template's included.
    Color.Set(kMarkerRed);
    mType = eStandard;
}

ZozProperty ZozMarker::FindOwn(const char* name) const
{
    return ZozProperty(mRootProperty.GetPropertyHandle().Find(name, true));
}

// Going from eEffectorIK to eOptical destroys the four IK properties and creates "Occlusion" at
// 0.0. The IK values are lost, so changing back starts them at 0.0 again.
void ZozMarker::SetType(EType type)
{
    if (type == mType)
        return;
    const MarkerTypedSet old = MarkerPropertiesOf(mType);
    for (int i = 0; i < old.mCount; ++i) {
        ZozProperty property = FindOwn(*old.mFirst[i].mName);
        if (property.IsValid())
            property.Destroy();
    }
    const MarkerTypedSet fresh = MarkerPropertiesOf(type);
    for (int i = 0; i < fresh.mCount; ++i) {
        const char* name = *fresh.mFirst[i].mName;
        // A property that already exists under the name keeps its value and flags. This happens
        // after Reset, which returns to the standard type but leaves the typed properties in
        // place.
        if (FindOwn(name).IsValid())
            continue;
        ZozProperty property = ZozProperty::Create(this, *fresh.mFirst[i].mType, name, "");
        if (!property.IsValid())
            continue;
        property.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
        property.Set(0.0);
    }
    // Written last, since the set to destroy is chosen from the old mType.
    mType = type;
}

// A result of 0.0 can mean another type, a missing property or a stored zero; callers that must
// tell them apart can test the matching property getter with IsValid.
double ZozMarker::GetTyped(EType type, const char* name) const
{
    if (mType != type)
        return 0.0;
    ZozProperty property = FindOwn(name);
    return property.IsValid() ? property.Get<double>() : 0.0;
}

// Never creates the property; only SetType does that.
void ZozMarker::SetTyped(EType type, const char* name, double value)
{
    if (mType != type)
        return;
    ZozProperty property = FindOwn(name);
    if (property.IsValid())
        property.Set(value);
}

double ZozMarker::GetDefaultOcclusion() const
{
    return GetTyped(eOptical, Occlusion);
}
void ZozMarker::SetDefaultOcclusion(double value)
{
    SetTyped(eOptical, Occlusion, value);
}
double ZozMarker::GetDefaultIKReachTranslation() const
{
    return GetTyped(eEffectorIK, IKReachTranslation);
}
void ZozMarker::SetDefaultIKReachTranslation(double value)
{
    SetTyped(eEffectorIK, IKReachTranslation, value);
}
double ZozMarker::GetDefaultIKReachRotation() const
{
    return GetTyped(eEffectorIK, IKReachRotation);
}
void ZozMarker::SetDefaultIKReachRotation(double value)
{
    SetTyped(eEffectorIK, IKReachRotation, value);
}
double ZozMarker::GetDefaultIKPull() const
{
    return GetTyped(eEffectorIK, IKPull);
}
void ZozMarker::SetDefaultIKPull(double value)
{
    SetTyped(eEffectorIK, IKPull, value);
}
double ZozMarker::GetDefaultIKPullHips() const
{
    return GetTyped(eEffectorIK, IKPullHips);
}
void ZozMarker::SetDefaultIKPullHips(double value)
{
    SetTyped(eEffectorIK, IKPullHips, value);
}

// The property holds three channels, so alpha is filled in as 1.0.
ZozColor& ZozMarker::GetDefaultColor(ZozColor& color) const
{
    const ZozDouble3 rgb = Color.Get();
    color.Set(rgb[0], rgb[1], rgb[2], 1.0);
    return color;
}

void ZozMarker::SetDefaultColor(ZozColor& color)
{
    Color.Set(ZozDouble3(color[0], color[1], color[2]));
}

ZozProperty ZozMarker::GetOcclusion() const
{
    return FindOwn(Occlusion);
}
ZozProperty ZozMarker::GetIKReachTranslation() const
{
    return FindOwn(IKReachTranslation);
}
ZozProperty ZozMarker::GetIKReachRotation() const
{
    return FindOwn(IKReachRotation);
}
ZozProperty ZozMarker::GetIKPull() const
{
    return FindOwn(IKPull);
}
ZozProperty ZozMarker::GetIKPullHips() const
{
    return FindOwn(IKPullHips);
}

// Assigns mType directly instead of calling SetType, which would destroy the typed properties.
void ZozMarker::Reset()
{
    ResetProperties();
    Color.Set(kMarkerRed);
    mType = eStandard;
}

// The base class cannot know mType, so it is copied here, again without SetType and its creating
// and destroying.
ZozObject& ZozMarker::Copy(const ZozObject& other)
{
    if (Copyable(other)) {
        ZozNodeAttribute::Copy(other);
        mType = static_cast<const ZozMarker&>(other).mType;
    }
    return *this;
}

// ZozNode::GetTypeName passes this on for a node whose default attribute is the marker.
// GetTypeFlags, by contrast, gives "Marker" for all four types.
const char* ZozMarker::GetTypeName() const
{
    switch (mType) {
    case eOptical:
        return "OpticalMarker";
    case eEffectorFK:
        return "FKEffector";
    case eEffectorIK:
        return "IKEffector";
    default:
        return "Marker";
    }
}

ZozStringList ZozMarker::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("Marker");
    return flags;
}

} // namespace zudavi
