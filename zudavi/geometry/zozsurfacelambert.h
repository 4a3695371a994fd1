/*
 * Declares the property members that ConstructProperties binds to named, typed properties, and the
 * static defaults it passes for them. Colours are paired with a separate scalar factor, and
 * ZozSurfacePhong extends the set by deriving from this class.
 */
#pragma once
// A Lambert surface material: ambient, diffuse, emissive, bump, transparency and displacement.

#include "zudavi/geometry/zozsurfacematerial.h"

namespace zudavi {

class ZozSurfaceLambert : public ZozSurfaceMaterial
{
    ZOZOBJECT_DECLARE(ZozSurfaceLambert, ZozSurfaceMaterial)

public:
    // The triples are not const: assigning to one changes the default passed for every material
    // whose properties are built afterwards.
    static ZozDouble3 sEmissiveDefault;
    static const double sEmissiveFactorDefault;
    static ZozDouble3 sAmbientDefault;
    static const double sAmbientFactorDefault;
    static ZozDouble3 sDiffuseDefault;
    static const double sDiffuseFactorDefault;
    static ZozDouble3 sBumpDefault;
    static ZozDouble3 sNormalMapDefault;
    static const double sBumpFactorDefault;
    static ZozDouble3 sTransparentDefault;
    static const double sTransparencyFactorDefault;
    static ZozDouble3 sDisplacementDefault;
    static const double sDisplacementFactorDefault;
    static ZozDouble3 sVectorDisplacementDefault;
    static const double sVectorDisplacementFactorDefault;

    ZozPropertyT<ZozDouble3> Emissive;
    ZozPropertyT<double> EmissiveFactor;
    ZozPropertyT<ZozDouble3> Ambient;
    ZozPropertyT<double> AmbientFactor;
    ZozPropertyT<ZozDouble3> Diffuse;
    ZozPropertyT<double> DiffuseFactor;
    // Declaration order is not setup order: ConstructProperties initialises Bump before NormalMap.
    ZozPropertyT<ZozDouble3> NormalMap;
    ZozPropertyT<ZozDouble3> Bump;
    ZozPropertyT<double> BumpFactor;
    ZozPropertyT<ZozDouble3> TransparentColor;
    ZozPropertyT<double> TransparencyFactor;
    ZozPropertyT<ZozDouble3> DisplacementColor;
    ZozPropertyT<double> DisplacementFactor;
    ZozPropertyT<ZozDouble3> VectorDisplacementColor;
    ZozPropertyT<double> VectorDisplacementFactor;

    // An override must call this one first, as ZozSurfacePhong does, or the members above stay
    // without their names and defaults.
    void ConstructProperties(bool forceSet) override;
    // Sets "ShadingModel" to "Lambert" again.
    void Init();

protected:
    ZozSurfaceLambert(ZozManager& manager, const char* name);
    ~ZozSurfaceLambert() override;
};

} // namespace zudavi
