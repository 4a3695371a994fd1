#include "zudavi/scenegraph/zozconstraintaim.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintAim)

ZozConstraintAim::ZozConstraintAim(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintAim::~ZozConstraintAim() = default;

} // namespace zudavi
