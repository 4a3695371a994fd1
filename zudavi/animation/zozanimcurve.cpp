/*
 * Creates a curve with the scene's manager and connects it to the scene's root property; without a
 * scene there is no manager, so the result is null.
 */
#include "zudavi/animation/zozanimcurve.h"

#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozAnimCurve)

ZozAnimCurve::ZozAnimCurve(ZozManager& manager, const char* name) : ZozAnimCurveBase(manager, name) {}

ZozAnimCurve::~ZozAnimCurve() = default;

ZozAnimCurve* ZozAnimCurve::Create(ZozScene* scene, const char* name)
{
    if (!scene)
        return nullptr;
    ZozAnimCurve* curve = Create(scene->GetZozManager(), name);
    if (curve)
        scene->mRootProperty.ConnectSrcObject(curve);
    return curve;
}

} // namespace zudavi
