/*
 * Adds nothing to the base constraint but its own type, so applications can attach their own
 * behaviour.
 */
#include "zudavi/scenegraph/zozconstraintcustom.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintCustom)

ZozConstraintCustom::ZozConstraintCustom(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintCustom::~ZozConstraintCustom() = default;

} // namespace zudavi
