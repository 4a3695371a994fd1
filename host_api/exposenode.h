#pragma once
// The host's handle on one scene-graph node. A handle may hold no node (a child index out of range gives one);
// each query then prints its "is null" line and answers its neutral result.

#include "host_api/exposebase.h"
#include "zudavi/base/zozvector4.h"

namespace zudavi {
class ZozNode;
}

class ExposeNode : public ExposeBase
{
public:
    ExposeNode(ExposeScene* scene, zudavi::ZozNode* node);

    zudavi::ZozNode* GetNode() const { return _node; }

private:
    zudavi::ZozNode* _node;
    // Saved between the two halves of turning the local rotation into pre-rotation.
    zudavi::ZozVector4 _storedRotation;
};
