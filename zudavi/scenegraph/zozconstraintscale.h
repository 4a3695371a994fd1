#pragma once
// A constraint that scales a node to the weighted scale of its sources.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintScale : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintScale, ZozConstraint)

protected:
    ZozConstraintScale(ZozManager& manager, const char* name);
    ~ZozConstraintScale() override;
};

} // namespace zudavi
