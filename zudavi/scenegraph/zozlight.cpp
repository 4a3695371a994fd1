/*
 * Declares the properties of a light attribute with their defaults and links the light to its
 * shadow texture. ConstructProperties adds the light's kind, decay, cone angles, attenuation
 * ranges, shadow settings and barn doors to what the base attribute declares, and callers read and
 * write those property members directly. The shadow texture works differently: it is a source
 * object connected to the root property, which SetShadowTexture attaches and GetShadowTexture
 * finds again by class.
 */
#include "zudavi/scenegraph/zozlight.h"

#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLight)

ZozLight::ZozLight(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozLight::~ZozLight() = default;

void ZozLight::ConstructProperties(bool forceSet)
{
    // The base goes first because Color, declared again below, is its property.
    ZozNodeAttribute::ConstructProperties(forceSet);
    const bool f = forceSet;
    const ZozPropertyFlags::EFlags A = ZozPropertyFlags::eAnimatable;
    LightType.StaticInit(this, "LightType", ZozEnumDT, ePoint, f);
    // Labels are appended, so the count check keeps a second run from doubling the list. Their
    // order must follow the enum, because a label's position stands for its value: eSpot is 2 and
    // the third label is "Spot Light". The decay and area shape lists below work the same way.
    if (LightType.GetEnumCount() == 0)
        for (const char* label : {"Point Light", "Infinite Light", "Spot Light", "Area Light", "Volume Light"})
            LightType.AddEnumValue(label);
    CastLight.StaticInit(this, "CastLightOnObject", ZozBoolDT, true, f);
    DrawVolumetricLight.StaticInit(this, "DrawVolumetricLight", ZozBoolDT, true, f);
    DrawGroundProjection.StaticInit(this, "DrawGroundProjection", ZozBoolDT, true, f);
    DrawFrontFacingVolumetricLight.StaticInit(this, "DrawFrontFacingVolumetricLight", ZozBoolDT, false, f);
    // Declared again: the attribute's property, white and animatable in the light's template.
    Color.StaticInit(this, sColor, ZozColor3DT, ZozDouble3(1.0, 1.0, 1.0), f, A);
    Intensity.StaticInit(this, "Intensity", ZozDoubleDT, 100.0, f, A);
    InnerAngle.StaticInit(this, "InnerAngle", ZozDoubleDT, 0.0, f, A);
    OuterAngle.StaticInit(this, "OuterAngle", ZozDoubleDT, 45.0, f, A);
    Fog.StaticInit(this, "Fog", ZozDoubleDT, 50.0, f, A);
    DecayType.StaticInit(this, "DecayType", ZozEnumDT, eNone, f);
    if (DecayType.GetEnumCount() == 0)
        for (const char* label : {"None", "Linear", "Quadratic", "Cubic"})
            DecayType.AddEnumValue(label);
    DecayStart.StaticInit(this, "DecayStart", ZozDoubleDT, 0.0, f, A);
    FileName.StaticInit(this, "FileName", ZozStringDT, ZozString(""), f);
    EnableNearAttenuation.StaticInit(this, "EnableNearAttenuation", ZozBoolDT, false, f);
    NearAttenuationStart.StaticInit(this, "NearAttenuationStart", ZozDoubleDT, 0.0, f, A);
    NearAttenuationEnd.StaticInit(this, "NearAttenuationEnd", ZozDoubleDT, 0.0, f, A);
    EnableFarAttenuation.StaticInit(this, "EnableFarAttenuation", ZozBoolDT, false, f);
    FarAttenuationStart.StaticInit(this, "FarAttenuationStart", ZozDoubleDT, 0.0, f, A);
    FarAttenuationEnd.StaticInit(this, "FarAttenuationEnd", ZozDoubleDT, 0.0, f, A);
    CastShadows.StaticInit(this, "CastShadows", ZozBoolDT, false, f);
    ShadowColor.StaticInit(this, "ShadowColor", ZozColor3DT, ZozDouble3(0.0, 0.0, 0.0), f, A);
    AreaLightShape.StaticInit(this, "AreaLightShape", ZozEnumDT, eRectangle, f);
    if (AreaLightShape.GetEnumCount() == 0)
        for (const char* label : {"Rectangle", "Sphere"})
            AreaLightShape.AddEnumValue(label);
    // Members and names are paired by index, so both arrays must keep the same order and the loop
    // bound must match their length: i = 2 declares TopBarnDoor as "TopBarnDoor".
    ZozPropertyT<float>* doors[] = {&LeftBarnDoor, &RightBarnDoor, &TopBarnDoor, &BottomBarnDoor};
    const char* const doorNames[] = {"LeftBarnDoor", "RightBarnDoor", "TopBarnDoor", "BottomBarnDoor"};
    for (int i = 0; i < 4; ++i) {
        doors[i]->StaticInit(this, doorNames[i], ZozFloatDT, 20.0f, f, A);
        doors[i]->SetLimits(-90.0, 90.0);
    }
    // Unlike the other switches of the light, this one carries the animatable flag.
    EnableBarnDoor.StaticInit(this, "EnableBarnDoor", ZozBoolDT, false, f, A);
}

ZozStringList ZozLight::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("Light");
    return flags;
}

bool ZozLight::SetShadowTexture(ZozTexture* texture)
{
    return mRootProperty.ConnectSrcObject(ZozObjectOf(texture));
}

ZozTexture* ZozLight::GetShadowTexture() const
{
    // Textures live a layer up; the manager knows their class.
    const ZozClassId texture = ZozManager::GetKnownClassId(ZozManager::eTextureClass);
    // Without a valid class id there is nothing to match sources against, so the light reports no
    // texture.
    if (!texture.IsValid())
        return nullptr;
    const ZozCriteria criteria = ZozCriteria::ObjectType(texture);
    // The criteria pass over sources of other classes, so index 0 means the first texture, not the
    // first source. With some other object connected first and a texture second, the count is 1
    // and index 0 is the texture.
    if (mRootProperty.GetSrcObjectCount(criteria) == 0)
        return nullptr;
    return ZozObjectAs<ZozTexture>(mRootProperty.GetSrcObject(criteria, 0));
}

} // namespace zudavi
