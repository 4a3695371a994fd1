#pragma once
// The base of textures: use, mapping, wrap, blend and UV transform. Textures are sources of material properties.
// The mapping type member and the "CurrentMappingType" property follow each other both ways.

#include <cstdint>

#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozvector2.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozTexture : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozTexture, ZozObject)

public:
    // The use as callers see it.
    enum ETextureUse : int32_t {
        eStandard = 0,
        eShadowMap = 1,
        eLightMap = 2,
        eSphericalReflectionMap = 3,
        eSphereReflectionMap = 4,
        eBumpNormalMap = 5
    };
    // The value "TextureTypeUse" stores, in the order of its labels.
    enum ETextureUse6 : int32_t {
        eColor6 = 0,
        eSphericalReflexionMap6 = 1,
        eSphereMap6 = 2,
        eShadowMap6 = 3,
        eLightMap6 = 4,
        eBumpNormalMap6 = 5
    };
    enum EMappingType : int32_t {
        eNull = 0,
        ePlanar = 1,
        eSpherical = 2,
        eCylindrical = 3,
        eBox = 4,
        eFace = 5,
        eUV = 6,
        eEnvironment = 7
    };
    enum EPlanarMappingNormal : int32_t { ePlanarNormalX = 0, ePlanarNormalY = 1, ePlanarNormalZ = 2 };
    // The value "CurrentMappingType" stores.
    enum EUnifiedMappingType : int32_t {
        eUMT_UV = 0,
        eUMT_XY = 1,
        eUMT_YZ = 2,
        eUMT_XZ = 3,
        eUMT_SPHERICAL = 4,
        eUMT_CYLINDRICAL = 5,
        eUMT_ENVIRONMENT = 6,
        eUMT_PROJECTION = 7,
        eUMT_BOX = 8,
        eUMT_FACE = 9,
        eUMT_NO_MAPPING = 10
    };
    enum EWrapMode : int32_t { eRepeat = 0, eClamp = 1 };
    enum EBlendMode : int32_t { eTranslucent = 0, eAdditive = 1, eModulate = 2, eModulate2 = 3 };
    enum EAlphaSource : int32_t { eNone = 0, eRGBIntensity = 1, eBlack = 2 };

    ZozPropertyT<ETextureUse6> TextureTypeUse;
    ZozPropertyT<double> Alpha;
    ZozPropertyT<EUnifiedMappingType> CurrentMappingType;
    ZozPropertyT<EWrapMode> WrapModeU;
    ZozPropertyT<EWrapMode> WrapModeV;
    ZozPropertyT<bool> UVSwap;
    ZozPropertyT<bool> PremultiplyAlpha;
    ZozPropertyT<ZozDouble3> Translation;
    ZozPropertyT<ZozDouble3> Rotation;
    ZozPropertyT<ZozDouble3> Scaling;
    ZozPropertyT<ZozDouble3> RotationPivot;
    ZozPropertyT<ZozDouble3> ScalingPivot;
    ZozPropertyT<EBlendMode> CurrentTextureBlendMode;
    ZozPropertyT<ZozString> UVSet;

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    bool PropertyNotify(EPropertyNotifyType type, ZozProperty& property) override;
    // The plain members take their first values again; properties keep theirs.
    virtual void Reset();

    void SetTextureUse(ETextureUse use);
    ETextureUse GetTextureUse() const;
    void SetMappingType(EMappingType type);
    EMappingType GetMappingType() const { return mMappingType; }
    void SetPlanarMappingNormal(EPlanarMappingNormal normal);
    EPlanarMappingNormal GetPlanarMappingNormal() const { return mPlanarMappingNormal; }
    void SetWrapMode(EWrapMode u, EWrapMode v);
    EWrapMode GetWrapModeU() const { return WrapModeU.Get(); }
    EWrapMode GetWrapModeV() const { return WrapModeV.Get(); }
    void SetBlendMode(EBlendMode mode) { CurrentTextureBlendMode.Set(mode); }
    EBlendMode GetBlendMode() const { return CurrentTextureBlendMode.Get(); }
    void SetSwapUV(bool swap) { UVSwap.Set(swap); }
    bool GetSwapUV() const { return UVSwap.Get(); }
    void SetPremultiplyAlpha(bool premultiply) { PremultiplyAlpha.Set(premultiply); }
    bool GetPremultiplyAlpha() const { return PremultiplyAlpha.Get(); }
    // No range check: the value is stored as given.
    void SetDefaultAlpha(double alpha) { Alpha.Set(alpha); }
    double GetDefaultAlpha() const { return Alpha.Get(); }
    void SetAlphaSource(EAlphaSource source) { mAlphaSource = source; }
    EAlphaSource GetAlphaSource() const { return mAlphaSource; }
    void SetCropping(int left, int top, int right, int bottom);
    int GetCroppingLeft() const { return mCropping[0]; }
    int GetCroppingRight() const { return mCropping[1]; }
    int GetCroppingTop() const { return mCropping[2]; }
    int GetCroppingBottom() const { return mCropping[3]; }
    // z stays 0 for the translation and 1 for the scale.
    void SetTranslation(double u, double v);
    void SetRotation(double u, double v, double w);
    void SetScale(double u, double v);
    double GetTranslationU() const { return Translation.Get()[0]; }
    double GetTranslationV() const { return Translation.Get()[1]; }
    double GetRotationU() const { return Rotation.Get()[0]; }
    double GetRotationV() const { return Rotation.Get()[1]; }
    double GetRotationW() const { return Rotation.Get()[2]; }
    double GetScaleU() const { return Scaling.Get()[0]; }
    double GetScaleV() const { return Scaling.Get()[1]; }
    // x, y, z of the property and w = 1.
    ZozVector4& GetDefaultT(ZozVector4& vector) const;
    ZozVector4& GetDefaultR(ZozVector4& vector) const;
    ZozVector4& GetDefaultS(ZozVector4& vector) const;
    void SetUVTranslation(const ZozVector2& translation) { mUVTranslation = translation; }
    ZozVector2& GetUVTranslation() { return mUVTranslation; }
    void SetUVScaling(const ZozVector2& scaling) { mUVScaling = scaling; }
    ZozVector2& GetUVScaling() { return mUVScaling; }
    // The texture type word the writers store; the same for every texture.
    ZozString GetTextureType() const { return ZozString("TextureVideoClip"); }

    // Names compare without their trailing digits and blanks; only the values that define the look compare.
    bool operator==(const ZozTexture& other) const;
    bool operator!=(const ZozTexture& other) const { return !(*this == other); }

protected:
    ZozTexture(ZozManager& manager, const char* name);
    ~ZozTexture() override;

    void ResetMembers();

    // Left, right, top, bottom.
    int32_t mCropping[4] = {0, 0, 0, 0};
    EAlphaSource mAlphaSource = eNone;
    EMappingType mMappingType = eUV;
    EPlanarMappingNormal mPlanarMappingNormal = ePlanarNormalX;
    ZozVector2 mUVScaling{1.0, 1.0};
    ZozVector2 mUVTranslation{0.0, 0.0};
};

// Its PropertyNotify acts on sets only and passes reads on.
template <> struct ZozPropertyNotifyPassesGets<ZozTexture> : std::true_type
{
};

// The name a texture compares by: without its trailing run of decimal digits and white space.
ZozString ZozTextureComparableName(const char* name);

} // namespace zudavi
