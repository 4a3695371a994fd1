/*
 * Extends the Lambert material with specular, shininess and reflection properties. Construction
 * runs down the class chain, so the shading model is written by each level in turn and the last
 * write, "Phong", stays.
 */
#include "zudavi/geometry/zozsurfacephong.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSurfacePhong)

ZozDouble3 ZozSurfacePhong::sSpecularDefault(0.2, 0.2, 0.2);
const double ZozSurfacePhong::sSpecularFactorDefault = 1.0;
const double ZozSurfacePhong::sShininessDefault = 20.0;
ZozDouble3 ZozSurfacePhong::sReflectionDefault(0.0, 0.0, 0.0);
const double ZozSurfacePhong::sReflectionFactorDefault = 1.0;

ZozSurfacePhong::ZozSurfacePhong(ZozManager& manager, const char* name) : ZozSurfaceLambert(manager, name) {}

ZozSurfacePhong::~ZozSurfacePhong() = default;

void ZozSurfacePhong::ConstructProperties(bool forceSet)
{
    // Must come first: the Lambert step ends by setting ShadingModel to "Lambert", which would
    // replace "Phong" if it ran later.
    ParentClass::ConstructProperties(forceSet);
    const ZozPropertyFlags::EFlags animatable = ZozPropertyFlags::eAnimatable;
    // All five properties added here are animatable, unlike the bump and displacement groups of
    // the parent.
    Specular.StaticInit(this, sSpecular, ZozColor3DT, sSpecularDefault, forceSet, animatable);
    SpecularFactor.StaticInit(this, sSpecularFactor, ZozDoubleDT, sSpecularFactorDefault, forceSet, animatable);
    Shininess.StaticInit(this, sShininess, ZozDoubleDT, sShininessDefault, forceSet, animatable);
    Reflection.StaticInit(this, sReflection, ZozColor3DT, sReflectionDefault, forceSet, animatable);
    ReflectionFactor.StaticInit(this, sReflectionFactor, ZozDoubleDT, sReflectionFactorDefault, forceSet, animatable);
    // Not tied to forceSet, so a shading model set earlier is replaced on each call.
    ShadingModel.Set(ZozString("Phong"));
}

void ZozSurfacePhong::Init()
{
    ShadingModel.Set(ZozString("Phong"));
}

} // namespace zudavi
