#include "host_api/exposeanimationstack.h"

ExposeAnimationStack::ExposeAnimationStack(ExposeScene* scene, zudavi::ZozAnimStack* stack)
    : ExposeBase(scene), _animStack(stack)
{
}
