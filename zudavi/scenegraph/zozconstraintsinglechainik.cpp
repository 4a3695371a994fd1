#include "zudavi/scenegraph/zozconstraintsinglechainik.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintSingleChainIK)

ZozConstraintSingleChainIK::ZozConstraintSingleChainIK(ZozManager& manager, const char* name)
    : ZozConstraint(manager, name)
{
}

ZozConstraintSingleChainIK::~ZozConstraintSingleChainIK() = default;

} // namespace zudavi
