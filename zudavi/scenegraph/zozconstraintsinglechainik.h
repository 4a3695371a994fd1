#pragma once
// A single-chain inverse kinematics constraint.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintSingleChainIK : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintSingleChainIK, ZozConstraint)

protected:
    ZozConstraintSingleChainIK(ZozManager& manager, const char* name);
    ~ZozConstraintSingleChainIK() override;
};

} // namespace zudavi
