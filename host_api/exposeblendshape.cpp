#include "host_api/exposeblendshape.h"

#include <cstdio>

#include "zudavi/geometry/zozblendshape.h"

ExposeBlendshape::ExposeBlendshape(ExposeScene* scene, zudavi::ZozDeformer* deformer)
    : ExposeBase(scene), _blendshape(deformer)
{
    if (!deformer)
        std::printf("Error: ExposeBlendshape::ExposeBlendshape deformer is null\n");
}

zudavi::ZozBlendShape* ExposeBlendshape::GetZozBlendShape() const
{
    if (!_blendshape || !_blendshape->GetClassId().Is(zudavi::ZozBlendShape::ClassId))
        return nullptr;
    return static_cast<zudavi::ZozBlendShape*>(_blendshape);
}
