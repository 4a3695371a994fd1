#pragma once
// A plain object outside the scene graph that carries whatever properties are added to it; readers make one for
// each generic-node record.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozGenericNode : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozGenericNode, ZozObject)

public:
    ZozStringList GetTypeFlags() const override;

protected:
    ZozGenericNode(ZozManager& manager, const char* name);
    ~ZozGenericNode() override;
};

} // namespace zudavi
