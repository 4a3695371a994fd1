#pragma once
// A node of the scene graph: children, node attributes and the transform properties.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozNode : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozNode, ZozObject)

protected:
    ZozNode(ZozManager& manager, const char* name);
    ~ZozNode() override;
};

} // namespace zudavi
