#pragma once
// The host's handle on one blend-shape channel.

#include "host_api/exposebase.h"

namespace zudavi {
class ZozBlendShapeChannel;
}

class ExposeBlendshapeChannel : public ExposeBase
{
public:
    // A null channel prints its line and leaves a handle without channel.
    ExposeBlendshapeChannel(ExposeScene* scene, zudavi::ZozBlendShapeChannel* channel);

    zudavi::ZozBlendShapeChannel* GetZozBlendshapeChannel() const { return _blendshapeChannel; }

private:
    zudavi::ZozBlendShapeChannel* _blendshapeChannel;
};
