#pragma once
// The host's handle on one blend-shape deformer, held through its deformer base.

#include "host_api/exposebase.h"

namespace zudavi {
class ZozDeformer;
class ZozBlendShape;
} // namespace zudavi

class ExposeBlendshape : public ExposeBase
{
public:
    // A null deformer prints its line and leaves a handle without blend shape.
    ExposeBlendshape(ExposeScene* scene, zudavi::ZozDeformer* deformer);

    // Null when the deformer held is no blend shape.
    zudavi::ZozBlendShape* GetZozBlendShape() const;

private:
    zudavi::ZozDeformer* _blendshape;
};
