#include "zudavi/scenegraph/zozconstraintscale.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintScale)

ZozConstraintScale::ZozConstraintScale(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintScale::~ZozConstraintScale() = default;

} // namespace zudavi
