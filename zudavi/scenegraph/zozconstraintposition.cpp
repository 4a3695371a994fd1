#include "zudavi/scenegraph/zozconstraintposition.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintPosition)

ZozConstraintPosition::ZozConstraintPosition(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintPosition::~ZozConstraintPosition() = default;

} // namespace zudavi
