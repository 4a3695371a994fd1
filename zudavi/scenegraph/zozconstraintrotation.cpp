#include "zudavi/scenegraph/zozconstraintrotation.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintRotation)

ZozConstraintRotation::ZozConstraintRotation(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintRotation::~ZozConstraintRotation() = default;

} // namespace zudavi
