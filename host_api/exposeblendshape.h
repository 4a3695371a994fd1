#pragma once
// The host's handle on one blend-shape deformer, held through its deformer base: its name and its channels. It
// holds nothing once the deformer is forgotten (its mesh replaced under it).

#include "host_api/exposebase.h"
#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozDeformer;
class ZozBlendShape;
} // namespace zudavi

class ExposeBlendshapeChannel;

class ExposeBlendshape : public ExposeBase
{
public:
    // A null deformer prints its line and leaves a handle without blend shape.
    ExposeBlendshape(ExposeContext* scene, zudavi::ZozDeformer* deformer);

    // Null when the deformer held is no blend shape.
    zudavi::ZozBlendShape* GetZozBlendShape() const;

    int GetShapeNameLength() const;
    bool GetShapeName(char* buffer, int size) const;
    int GetShapeChannelCount() const;
    ExposeBlendshapeChannel* GetShapeChannel(int index);
    bool AddBlendshapeChannel(ExposeBlendshapeChannel* channel);

private:
    // Quiet, for the stand-in (exposecontext.h).
    ExposeBlendshape();
    template <typename Handle, typename... Nothing> friend Handle& ExposeStandIn(Nothing...);

    ExposeHeld<zudavi::ZozDeformer> _blendshape;
};
