#pragma once
// A constraint that aims a node at targets.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintAim : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintAim, ZozConstraint)

protected:
    ZozConstraintAim(ZozManager& manager, const char* name);
    ~ZozConstraintAim() override;
};

} // namespace zudavi
