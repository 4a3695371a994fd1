#pragma once
// A character: the nodes of a humanoid rig with their solver settings and control set.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozCharacter : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozCharacter, ZozConstraint)

protected:
    ZozCharacter(ZozManager& manager, const char* name);
    ~ZozCharacter() override;
};

} // namespace zudavi
