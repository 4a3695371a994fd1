#pragma once
// A Phong surface material: the Lambert properties plus specular and reflection.

#include "zudavi/geometry/zozsurfacelambert.h"

namespace zudavi {

class ZozSurfacePhong : public ZozSurfaceLambert
{
    ZOZOBJECT_DECLARE(ZozSurfacePhong, ZozSurfaceLambert)

public:
    static ZozDouble3 sSpecularDefault;
    static const double sSpecularFactorDefault;
    static const double sShininessDefault;
    static ZozDouble3 sReflectionDefault;
    static const double sReflectionFactorDefault;

    ZozPropertyT<ZozDouble3> Specular;
    ZozPropertyT<double> SpecularFactor;
    ZozPropertyT<double> Shininess;
    ZozPropertyT<ZozDouble3> Reflection;
    ZozPropertyT<double> ReflectionFactor;

    void ConstructProperties(bool forceSet) override;
    // Sets "ShadingModel" to "Phong" again.
    void Init();

protected:
    ZozSurfacePhong(ZozManager& manager, const char* name);
    ~ZozSurfacePhong() override;
};

} // namespace zudavi
