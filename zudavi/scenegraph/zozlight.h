#pragma once
// A light source attribute. Everything about the light is a property; the node's transform places and aims it,
// and a shadow texture is a source object of the light.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozTexture;

class ZozLight : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozLight, ZozNodeAttribute)

public:
    // File values; the labels are file words.
    enum EType : int { ePoint = 0, eDirectional = 1, eSpot = 2, eArea = 3, eVolume = 4 };
    enum EDecayType : int { eNone = 0, eLinear = 1, eQuadratic = 2, eCubic = 3 };
    enum EAreaLightShape : int { eRectangle = 0, eSphere = 1 };

    // Earlier textures stay connected.
    bool SetShadowTexture(ZozTexture* texture);
    // The first texture among the light's sources, or null.
    ZozTexture* GetShadowTexture() const;

    void ConstructProperties(bool forceSet) override;
    ZozStringList GetTypeFlags() const override;
    ZozNodeAttribute::EType GetAttributeType() const override { return ZozNodeAttribute::eLight; }

    ZozPropertyT<EType> LightType;
    ZozPropertyT<bool> CastLight;
    ZozPropertyT<bool> DrawVolumetricLight;
    ZozPropertyT<bool> DrawGroundProjection;
    ZozPropertyT<bool> DrawFrontFacingVolumetricLight;
    // "Color" is the attribute's own property, with the light's default.
    ZozPropertyT<double> Intensity;
    ZozPropertyT<double> InnerAngle;
    ZozPropertyT<double> OuterAngle;
    ZozPropertyT<double> Fog;
    ZozPropertyT<EDecayType> DecayType;
    ZozPropertyT<double> DecayStart;
    ZozPropertyT<ZozString> FileName;
    ZozPropertyT<bool> EnableNearAttenuation;
    ZozPropertyT<double> NearAttenuationStart;
    ZozPropertyT<double> NearAttenuationEnd;
    ZozPropertyT<bool> EnableFarAttenuation;
    ZozPropertyT<double> FarAttenuationStart;
    ZozPropertyT<double> FarAttenuationEnd;
    ZozPropertyT<bool> CastShadows;
    ZozPropertyT<ZozDouble3> ShadowColor;
    ZozPropertyT<EAreaLightShape> AreaLightShape;
    ZozPropertyT<float> LeftBarnDoor;
    ZozPropertyT<float> RightBarnDoor;
    ZozPropertyT<float> TopBarnDoor;
    ZozPropertyT<float> BottomBarnDoor;
    ZozPropertyT<bool> EnableBarnDoor;

protected:
    ZozLight(ZozManager& manager, const char* name);
    ~ZozLight() override;
};

} // namespace zudavi
