#pragma once
// A constraint whose behaviour is left to the application.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozConstraintCustom : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozConstraintCustom, ZozConstraint)

public:
    EType GetConstraintType() const override { return eCustom; }

protected:
    ZozConstraintCustom(ZozManager& manager, const char* name);
    ~ZozConstraintCustom() override;
};

} // namespace zudavi
