#include "zudavi/geometry/zozbindingoperator.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozBindingOperator)

ZozBindingOperator::ZozBindingOperator(ZozManager& manager, const char* name) : ZozBindingTableBase(manager, name) {}

ZozBindingOperator::~ZozBindingOperator() = default;

} // namespace zudavi
