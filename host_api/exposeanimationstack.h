#pragma once
// The host's handle on one animation stack; it may hold none (an index past the scene's stacks gives one).

#include "host_api/exposebase.h"

namespace zudavi {
class ZozAnimStack;
}

class ExposeAnimationStack : public ExposeBase
{
public:
    ExposeAnimationStack(ExposeScene* scene, zudavi::ZozAnimStack* stack);

    zudavi::ZozAnimStack* GetAnimStack() const { return _animStack; }

private:
    zudavi::ZozAnimStack* _animStack;
};
