#include "host_api/exposeblendshapechannel.h"

#include <cstdio>

ExposeBlendshapeChannel::ExposeBlendshapeChannel(ExposeScene* scene, zudavi::ZozBlendShapeChannel* channel)
    : ExposeBase(scene), _blendshapeChannel(channel)
{
    if (!channel)
        std::printf("Error: ExposeBlendshapeChannel::ExposeBlendshapeChannel shapeChannel is null\n");
}
