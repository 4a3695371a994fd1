#pragma once
// A constraint that moves a node as a child of its sources.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintParent : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintParent, ZozConstraint)

protected:
    ZozConstraintParent(ZozManager& manager, const char* name);
    ~ZozConstraintParent() override;
};

} // namespace zudavi
