#pragma once
// The base of the constraints that drive nodes from other nodes.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozConstraint : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozConstraint, ZozObject)

protected:
    ZozConstraint(ZozManager& manager, const char* name);
    ~ZozConstraint() override;
};

} // namespace zudavi
