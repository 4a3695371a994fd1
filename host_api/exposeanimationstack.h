#pragma once
// The host's handle on one animation stack: its name and its layers. It may hold none (an index past the scene's
// stacks gives one); each query then prints its line and answers its neutral result.

#include "host_api/exposebase.h"

namespace zudavi {
class ZozAnimStack;
}

class ExposeAnimationLayer;

class ExposeAnimationStack : public ExposeBase
{
public:
    ExposeAnimationStack(ExposeContext* scene, zudavi::ZozAnimStack* stack);

    zudavi::ZozAnimStack* GetAnimStack() const { return _animStack; }

    int GetNumberOfAnimationLayers() const;
    ExposeAnimationLayer* GetAnimationLayerAtIndex(int index);
    int GetLengthOfName() const;
    bool CopyNameToBuffer(char* buffer, int size) const;

private:
    zudavi::ZozAnimStack* _animStack;
};
