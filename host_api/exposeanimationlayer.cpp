#include "host_api/exposeanimationlayer.h"

ExposeAnimationLayer::ExposeAnimationLayer(ExposeScene* scene, zudavi::ZozAnimLayer* layer)
    : ExposeBase(scene), _animLayer(layer)
{
}
