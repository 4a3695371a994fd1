#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozConstraint)

ZozConstraint::ZozConstraint(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozConstraint::~ZozConstraint() = default;

} // namespace zudavi
