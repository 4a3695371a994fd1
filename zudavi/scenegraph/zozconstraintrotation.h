#pragma once
// A constraint that turns a node to the weighted rotation of its sources.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintRotation : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintRotation, ZozConstraint)

protected:
    ZozConstraintRotation(ZozManager& manager, const char* name);
    ~ZozConstraintRotation() override;
};

} // namespace zudavi
