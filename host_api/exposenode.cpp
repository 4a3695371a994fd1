#include "host_api/exposenode.h"

ExposeNode::ExposeNode(ExposeScene* scene, zudavi::ZozNode* node)
    : ExposeBase(scene), _node(node), _storedRotation(0.0, 0.0, 0.0, 0.0)
{
}
