#pragma once
// The base of what a node holds: nulls, skeletons, cameras, lights, geometry and the rest.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozNodeAttribute : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozNodeAttribute, ZozObject)

protected:
    ZozNodeAttribute(ZozManager& manager, const char* name);
    ~ZozNodeAttribute() override;
};

} // namespace zudavi
