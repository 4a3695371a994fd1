#include "zudavi/scenegraph/zozconstraintparent.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraintParent)

ZozConstraintParent::ZozConstraintParent(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozConstraintParent::~ZozConstraintParent() = default;

} // namespace zudavi
