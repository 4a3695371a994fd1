/*
 * Gives a Lambert material its shading properties, each with a name, a data type and a default
 * value. ConstructProperties lets the base class go first, then binds the members under the names
 * kept in ZozSurfaceMaterial, and last writes the shading model over the base default. The default
 * values are static members shared by all materials of this type and are read again each time a
 * material's properties are built.
 */
#include "zudavi/geometry/zozsurfacelambert.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSurfaceLambert)

ZozDouble3 ZozSurfaceLambert::sEmissiveDefault(0.0, 0.0, 0.0);
const double ZozSurfaceLambert::sEmissiveFactorDefault = 1.0;
// Together with their factors of 1.0, the defaults give an ambient of 0.2 and a diffuse of 0.8 per
// channel; the other colours of this class default to black.
ZozDouble3 ZozSurfaceLambert::sAmbientDefault(0.2, 0.2, 0.2);
const double ZozSurfaceLambert::sAmbientFactorDefault = 1.0;
ZozDouble3 ZozSurfaceLambert::sDiffuseDefault(0.8, 0.8, 0.8);
const double ZozSurfaceLambert::sDiffuseFactorDefault = 1.0;
ZozDouble3 ZozSurfaceLambert::sBumpDefault(0.0, 0.0, 0.0);
ZozDouble3 ZozSurfaceLambert::sNormalMapDefault(0.0, 0.0, 0.0);
const double ZozSurfaceLambert::sBumpFactorDefault = 1.0;
ZozDouble3 ZozSurfaceLambert::sTransparentDefault(0.0, 0.0, 0.0);
// The one factor of this class that defaults to 0.0; the others default to 1.0.
const double ZozSurfaceLambert::sTransparencyFactorDefault = 0.0;
ZozDouble3 ZozSurfaceLambert::sDisplacementDefault(0.0, 0.0, 0.0);
const double ZozSurfaceLambert::sDisplacementFactorDefault = 1.0;
ZozDouble3 ZozSurfaceLambert::sVectorDisplacementDefault(0.0, 0.0, 0.0);
const double ZozSurfaceLambert::sVectorDisplacementFactorDefault = 1.0;

ZozSurfaceLambert::ZozSurfaceLambert(ZozManager& manager, const char* name) : ZozSurfaceMaterial(manager, name) {}

ZozSurfaceLambert::~ZozSurfaceLambert() = default;

void ZozSurfaceLambert::ConstructProperties(bool forceSet)
{
    // The base has to set up ShadingModel before the Set at the end of this method writes to it.
    ParentClass::ConstructProperties(forceSet);
    const ZozPropertyFlags::EFlags animatable = ZozPropertyFlags::eAnimatable;
    Emissive.StaticInit(this, sEmissive, ZozColor3DT, sEmissiveDefault, forceSet, animatable);
    EmissiveFactor.StaticInit(this, sEmissiveFactor, ZozDoubleDT, sEmissiveFactorDefault, forceSet, animatable);
    Ambient.StaticInit(this, sAmbient, ZozColor3DT, sAmbientDefault, forceSet, animatable);
    AmbientFactor.StaticInit(this, sAmbientFactor, ZozDoubleDT, sAmbientFactorDefault, forceSet, animatable);
    Diffuse.StaticInit(this, sDiffuse, ZozColor3DT, sDiffuseDefault, forceSet, animatable);
    DiffuseFactor.StaticInit(this, sDiffuseFactor, ZozDoubleDT, sDiffuseFactorDefault, forceSet, animatable);
    // Bump and NormalMap are typed as plain double triples, not colours. The bump and displacement
    // groups are also set up without the animatable flag.
    Bump.StaticInit(this, sBump, ZozDouble3DT, sBumpDefault, forceSet);
    NormalMap.StaticInit(this, sNormalMap, ZozDouble3DT, sNormalMapDefault, forceSet);
    BumpFactor.StaticInit(this, sBumpFactor, ZozDoubleDT, sBumpFactorDefault, forceSet);
    TransparentColor.StaticInit(this, sTransparentColor, ZozColor3DT, sTransparentDefault, forceSet, animatable);
    TransparencyFactor.StaticInit(this, sTransparencyFactor, ZozDoubleDT, sTransparencyFactorDefault, forceSet,
                                  animatable);
    DisplacementColor.StaticInit(this, sDisplacementColor, ZozColor3DT, sDisplacementDefault, forceSet);
    DisplacementFactor.StaticInit(this, sDisplacementFactor, ZozDoubleDT, sDisplacementFactorDefault, forceSet);
    VectorDisplacementColor.StaticInit(this, sVectorDisplacementColor, ZozColor3DT, sVectorDisplacementDefault,
                                       forceSet);
    VectorDisplacementFactor.StaticInit(this, sVectorDisplacementFactor, ZozDoubleDT, sVectorDisplacementFactorDefault,
                                        forceSet);
    // Written whatever forceSet is, in place of the base default "Unknown". For a Phong material,
    // the derived ConstructProperties overwrites it in turn.
    ShadingModel.Set(ZozString("Lambert"));
}

void ZozSurfaceLambert::Init()
{
    ShadingModel.Set(ZozString("Lambert"));
}

} // namespace zudavi
