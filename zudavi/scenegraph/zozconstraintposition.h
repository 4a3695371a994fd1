#pragma once
// A constraint that places a node at the weighted position of its sources.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintPosition : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintPosition, ZozConstraint)

protected:
    ZozConstraintPosition(ZozManager& manager, const char* name);
    ~ZozConstraintPosition() override;
};

} // namespace zudavi
